#pragma once

#include <string>

#include "enterprise/tools/log/binding/row_selection.h"

namespace Host {

// Sets the member that "MEMBER=VALUE" names. Throws a UsageError, also for a member that is set already.
void ReadFilterArgument(const std::string& assignment, LogViewManagement::RowFilter& filter);

// With commas between.
std::string ListFilterMembers();

} // namespace Host
