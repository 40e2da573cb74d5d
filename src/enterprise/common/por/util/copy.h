#pragma once

#include "enterprise/common/por/unit_factory.h"

namespace Por::Util {

// A deep copy, made wholly by the factory: the value with all below it first, then the traits. Never null.
// Refuses a tree deeper than MaxNesting.
Construction::UnitPtr CopyUnit(const View::Unit& source, Construction::UnitFactory& factory);

// Adds a deep copy of every trait of the source to the target, which must be another unit.
void CopyTraits(const View::Unit& source, Construction::Unit& target, Construction::UnitFactory& factory);

} // namespace Por::Util
