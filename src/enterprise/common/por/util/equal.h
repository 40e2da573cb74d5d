#pragma once

#include "enterprise/common/por/view.h"

// None of these goes deeper than MaxNesting: it throws instead.
namespace Por::Util {

// Traits and values. A unit equals itself, even when it holds a NaN.
bool AreUnitsEqual(const View::Unit& left, const View::Unit& right);

// Ignores the traits of the two units, but not those of the units below them. Different kinds are never equal.
bool AreValuesEqual(const View::Unit& left, const View::Unit& right);

// Whether every trait of `left` has one of the same name and an equal unit on `right`.
bool AreTraitsIncluded(const View::Unit& left, const View::Unit& right);

// Inclusion both ways, so neither order nor repetition counts.
bool AreTraitsEqual(const View::Unit& left, const View::Unit& right);

} // namespace Por::Util
