#pragma once

#include <string>

#include "core/common/error.h"

namespace Host {

// The error and each of its causes, one a line: the code in hexadecimal, the message and the text parameters.
// No newline follows the last.
std::string DescribeError(const Common::Error& error);

} // namespace Host
