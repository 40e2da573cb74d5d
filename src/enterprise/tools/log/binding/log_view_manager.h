#pragma once

#include <cstdint>

#include "core/common/error.h"
#include "enterprise/tools/log/binding/log_row.h"
#include "enterprise/tools/log/binding/row_selection.h"

namespace LogViewManagement {

// The host's store of log rows, an interface of one of its components. Called on several threads at once.
// Shared with the host: the order of the operations is fixed, and no destructor stands before them.
class LogViewManager {
public:
  // Appends the selected rows in the order in which they are to be reported, and sets the total.
  // After a failure, both hold whatever had been found by then.
  virtual Common::Error Select(const RowSelection& selection, uint32_t& totalRows, LogRows& rows) = 0;

  virtual Common::Error Clear() = 0;

protected:
  ~LogViewManager() = default;
};

} // namespace LogViewManagement
