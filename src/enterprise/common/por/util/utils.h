#pragma once

// Questions and changes that concern one unit: its kind, its traits, its properties.

#include <cstdint>
#include <string>

#include "enterprise/common/por/types_mismatch.h"
#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/util/value_type_index.h"

namespace Por::Util {

bool IsSameType(const View::Unit& left, const View::Unit& right);
bool IsArray(const View::Unit& unit);
bool IsComposite(const View::Unit& unit);

// An array with a trait "Searchable".
bool IsSearchable(const View::Unit& unit);

bool HasTraits(const View::Unit& unit);
bool HasTrait(const View::Unit& unit, const Name& name);

// Compares values only: the traits of the trait's unit do not count.
bool HasTraitWithValue(const View::Unit& unit, const Name& name, const View::Unit& value);
bool HasTraitWithValue(const View::Unit& unit, const Name& name, const std::u16string& text);

// The unit of the only trait of that name, valid until the next call on the unit's traits. Throws
// Errors::TraitNotFound or Errors::TraitNotUnique.
const View::Unit& GetUniqueTraitByName(const View::Unit& unit, const Name& name);

void AddTrait(Construction::Unit& unit, const Name& name, Construction::UnitPtr value,
              Construction::UnitFactory& factory);
void AddNilTrait(Construction::Unit& unit, const Name& name, Construction::UnitFactory& factory);

// Returns how many traits had that name.
uint32_t RemoveTrait(Construction::Unit& unit, const Name& name);

// Copies to the target each trait of the source that it does not yet have with the same value.
void ApplyTraits(const View::Unit& source, Construction::Unit& target, Construction::UnitFactory& factory);

// The property that the composite lent, valid until the next call on the composite. Null when there is none.
const View::Property* FindProperty(const View::CompositeValue& composite, const Name& name);

// Throws Errors::PropertyNotFound for null.
const View::Property* CheckPropertyValidity(const View::Property* property, const Name& name);

// Does nothing for a unit that is no composite.
void EnumerateProperties(const View::Unit& unit, ItemProcessor<const View::Property>& processor);

// All that follow throw Errors::TypeMismatch for a unit that is no composite.

const View::CompositeValue& GetCompositeValue(const View::Unit& unit);
Construction::CompositeValue& GetCompositeValue(Construction::Unit& unit);

// Lent like FindProperty's. Null when there is none.
const View::Property* GetProperty(const View::Unit& unit, const Name& name);
Construction::Property* GetProperty(Construction::Unit& unit, const Name& name);

// Lent like FindProperty's. Throws Errors::PropertyNotFound when there is none.
const View::Property& GetRequiredProperty(const View::Unit& unit, const Name& name);

// Both replace a property of the same name.
void AddProperty(Construction::Unit& unit, const Name& name, Construction::UnitPtr value,
                 Construction::UnitFactory& factory);
void AddProperty(Construction::Unit& unit, Construction::PropertyPtr property);

// A missing name is no error.
void DeleteProperty(Construction::Unit& unit, const Name& name);

} // namespace Por::Util
