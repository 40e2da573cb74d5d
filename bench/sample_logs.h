#pragma once

#include <cstddef>
#include <string>

#include "enterprise/tools/log/binding/log_row.h"

// Varied, log-like data that is the same on every run.
namespace Bench {

// Lines with a time, a thread and a level in front, cut to the size.
std::string MakeLogText(size_t bytes);

// Rows of one job, with every member but the original error filled.
LogViewManagement::LogRows MakeRows(size_t count);

} // namespace Bench
