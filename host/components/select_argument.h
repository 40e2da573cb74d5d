#pragma once

#include "enterprise/common/por/construction.h"
#include "enterprise/tools/log/binding/row_selection.h"

namespace Host {

// The unit that asks the select command for this selection. Empty members of the filter are left out.
Por::Construction::UnitPtr MakeSelectArgument(const LogViewManagement::RowSelection& selection);

} // namespace Host
