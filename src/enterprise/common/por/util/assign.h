#pragma once

#include "enterprise/common/por/unit_factory.h"

namespace Por::Util {

// Throws unless the target has every trait (Errors::MissingTargetTrait), the kind (Errors::AssignKindMismatch) and
// every property (Errors::MissingTargetProperty) of the source, at every depth through composites. Changes nothing,
// and refuses to go deeper than MaxNesting.
void EnsureUnitsCanBeAssigned(Modification::Unit& target, const View::Unit& source);

// Makes that check, then writes the source's values into the target in place. Arrays are refilled with copies made
// by the factory; traits, and properties that the source lacks, stay. The two trees may overlap.
void AssignUnit(Modification::Unit& target, const View::Unit& source, Construction::UnitFactory& factory);

} // namespace Por::Util
