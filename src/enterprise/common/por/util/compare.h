#pragma once

#include <cstdint>

#include "enterprise/common/por/view.h"

// Three-way comparisons: -1 when the left orders first, 0 when the two are the same, otherwise 1.
// They refuse to go deeper than MaxNesting.
namespace Por::Util {

// Different kinds order by their index. Arrays order by length first, composites by the names that only one of them
// has. A NaN gives 1 on either side. The traits of the two units take no part; those of the units below them do.
int32_t CompareValues(const View::Unit& left, const View::Unit& right);

// Values, then traits. A unit is the same as itself, whatever it holds.
int32_t CompareUnits(const View::Unit& left, const View::Unit& right);

bool LessUnits(const View::Unit& left, const View::Unit& right);

} // namespace Por::Util
