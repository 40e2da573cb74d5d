#pragma once

#include <cstdint>

#include "enterprise/tools/log/binding/log_row.h"

namespace Tools::Log {

// What the select command answers: the rows and the total as the log view manager reported them.
struct Result {
  LogViewManagement::LogRows Rows;
  uint32_t TotalRows = 0;
};

} // namespace Tools::Log
