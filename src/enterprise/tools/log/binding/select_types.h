#pragma once

#include <cstdint>

#include "enterprise/tools/log/binding/log_row.h"
#include "enterprise/tools/log/binding/row_selection.h"

namespace Tools::Log {

// What the select command is given.
struct Argument {
  LogViewManagement::RowSelection Selection;
};

// What it answers: the rows and the total as the log view manager reported them.
struct Result {
  LogViewManagement::LogRows Rows;
  uint32_t TotalRows = 0;
};

} // namespace Tools::Log
