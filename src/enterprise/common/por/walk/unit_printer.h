#pragma once

// Renders a tree for diagnostics; nothing reads the text back. What lies deeper than MaxNesting is shown as "...".
//
//   Root (Composite)
//     [Is (Common::String) = Log]
//     Ids (Array)
//       0 (y) = 7

#include <iosfwd>
#include <string>

#include "enterprise/common/por/view.h"

namespace Por::Util {

// Writes UTF-8. Without `newlines` the whole tree goes on one line.
void PrintUnit(const View::Unit& unit, const std::string& indent, std::ostream& out, bool newlines);

// One line per unit, with the root indented by one blank.
std::u16string UnitToString(const View::Unit& unit);

} // namespace Por::Util
