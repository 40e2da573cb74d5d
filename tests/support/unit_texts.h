#pragma once

#include <string>

#include "core/common/text_encoding.h"
#include "enterprise/common/por/walk/unit_printer.h"
#include "tests/support/units.h"

namespace Testing {

// The printed tree, for comparisons whose failure should show the difference.
inline std::string Shown(const Por::View::Unit* unit) {
  return unit ? Common::ToUtf8(Por::Util::UnitToString(*unit)) : "no unit";
}
inline std::string Shown(const UnitPtr& unit) { return Shown(unit.get()); }

} // namespace Testing
