#pragma once

#include <gtest/gtest.h>

#include "core/common/text_encoding.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/walk/unit_printer.h"
#include "tests/support/units.h"

namespace Testing {

// Kinds, values and traits at every depth. A difference is shown as the two printed trees.
inline testing::AssertionResult IsSameUnit(const UnitPtr& actual, const UnitPtr& expected) {
  if (!actual)
    return testing::AssertionFailure() << "there is no unit";
  if (Por::Util::AreUnitsEqual(*actual, *expected))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the unit is\n"
                                     << Common::ToUtf8(Por::Util::UnitToString(*actual)) << "and should be\n"
                                     << Common::ToUtf8(Por::Util::UnitToString(*expected));
}

} // namespace Testing
