/*
 * Answers questions about a unit's kind, traits and properties, and changes the latter two. Most
 * trait queries are enumerations that end at the first match, because a callback that returns true
 * stops ForEachTrait and makes it return true. Access to a single property goes through
 * GetCompositeValue, which demands a composite, while EnumerateProperties passes over other kinds.
 * Missing or ambiguous items are reported by throwing ModuleError.
 */
#include "enterprise/common/por/util/utils.h"

#include <utility>

#include "core/common/format_message.h"
#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/memory/object.h"
#include "enterprise/common/por/memory/value_holders.h"
#include "enterprise/common/por/module_error.h"
#include "enterprise/common/por/strict_visitors.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/util/interface_caster.h"

namespace Por::Util {
namespace {

// Goes into the tags of the errors thrown below. The path, names and numbers in them are literals,
// so moving code does not change a tag.
constexpr Common::SourceFile Source{"enterprise/common/por/utils"};

// Stops at the first trait, so asking whether there is one never walks the rest.
constexpr auto AnyTrait = [](const View::Trait&) { return true; };

[[noreturn]] void ThrowTraitError(uint32_t code, Common::MessageKey key, const Name& name, LineTag tag) {
  throw ModuleError(Common::Error(code, Common::FormatMessage(key, name.Text()), tag));
}

} // namespace

bool IsSameType(const View::Unit& left, const View::Unit& right) {
  return GetValueTypeIndex(left) == GetValueTypeIndex(right);
}

bool IsArray(const View::Unit& unit) { return GetValueTypeIndex(unit) == Kind::Array; }

bool IsComposite(const View::Unit& unit) { return GetValueTypeIndex(unit) == Kind::Composite; }

// The trait alone is not enough: a composite that carries it is not searchable. Traits are looked
// at only once the kind fits.
bool IsSearchable(const View::Unit& unit) { return IsArray(unit) && HasTrait(unit, "Searchable"); }

bool HasTraits(const View::Unit& unit) { return ForEachTrait(unit, AnyTrait); }

bool HasTrait(const View::Unit& unit, const Name& name) { return ForEachTrait(unit, name, AnyTrait); }

// One match among several traits of the name is enough. Traits on the trait's own unit do not
// count, so a unit of 5 with traits of its own matches a plain 5.
bool HasTraitWithValue(const View::Unit& unit, const Name& name, const View::Unit& value) {
  return ForEachTrait(unit, name, [&](const View::Trait& trait) { return AreValuesEqual(trait.unit(), value); });
}

bool HasTraitWithValue(const View::Unit& unit, const Name& name, const std::u16string& text) {
  // The temporary unit lives until the full expression ends, and so outlasts the comparison.
  return HasTraitWithValue(unit, name, Object<ComplexValueHolder<std::u16string>>(text));
}

const View::Unit& GetUniqueTraitByName(const View::Unit& unit, const Name& name) {
  const View::Unit* found = nullptr;
  // The callback returns nothing, so a match does not end the walk; it has to go on, as only a
  // second trait can show that the first is not unique. Of three such traits, the second throws
  // and the third is not reached.
  ForEachTrait(unit, name, [&](const View::Trait& trait) {
    if (found)
      ThrowTraitError(Errors::TraitNotUnique, TraitNotUniqueKey, trait.name(), Source.Tag("Process", 117));
    found = &trait.unit();
  });
  if (!found)
    ThrowTraitError(Errors::TraitNotFound, TraitNotFoundKey, name, Source.Tag("GetUniqueTraitByName", 845));
  return *found;
}

// Takes over the value and does not look for a trait of the same name first; ApplyTraits makes
// that check itself.
void AddTrait(Construction::Unit& unit, const Name& name, Construction::UnitPtr value,
              Construction::UnitFactory& factory) {
  unit.traits().Add(factory.CreateTrait(name, std::move(value)));
}

void AddNilTrait(Construction::Unit& unit, const Name& name, Construction::UnitFactory& factory) {
  AddTrait(unit, name, factory.CreateNil(), factory);
}

uint32_t RemoveTrait(Construction::Unit& unit, const Name& name) { return unit.traits().Remove(name); }

void ApplyTraits(const View::Unit& source, Construction::Unit& target, Construction::UnitFactory& factory) {
  // A NaN is never found present, so a unit's own would be added to it without end.
  if (&source == &target)
    return;
  ForEachTrait(source, [&](const View::Trait& trait) {
    // The target is asked anew for each trait, so additions count at once: with A=1 on the target
    // and A=1, A=2, A=2 on the source, only one A=2 is added. As only values are compared, a
    // source trait that differs just in its own traits is taken as present.
    if (!HasTraitWithValue(target, trait.name(), trait.unit()))
      AddTrait(target, trait.name(), CopyUnit(trait.unit(), factory), factory);
  });
}

const View::Property* FindProperty(const View::CompositeValue& composite, const Name& name) {
  return ResolveProperty(composite, name);
}

// Hands a found property straight back, so that a lookup can be wrapped in it; the name serves
// only the message.
const View::Property* CheckPropertyValidity(const View::Property* property, const Name& name) {
  if (!property) {
    throw ModuleError(Common::MakeTraceLevelError(Errors::PropertyNotFound,
                                                  Common::FormatMessage(PropertyNotFoundKey, name.Text()),
                                                  Source.Tag("CheckPropertyValidity", 660)));
  }
  return property;
}

void EnumerateProperties(const View::Unit& unit, ItemProcessor<const View::Property>& processor) {
  // A unit of another kind is no error here: the processor is simply not called.
  if (const View::CompositeValue* composite = AsComposite(unit))
    composite->ForEach(processor);
}

// The strict counterpart of AsComposite: a reference leaves no null to stand for another kind.
const View::CompositeValue& GetCompositeValue(const View::Unit& unit) {
  return Por::Detail::RequireValue<View::Layer, Kind::Composite>(unit);
}

Construction::CompositeValue& GetCompositeValue(Construction::Unit& unit) {
  return Por::Detail::RequireValue<Construction::Layer, Kind::Composite>(unit);
}

const View::Property* GetProperty(const View::Unit& unit, const Name& name) {
  return FindProperty(GetCompositeValue(unit), name);
}

Construction::Property* GetProperty(Construction::Unit& unit, const Name& name) {
  return ResolveProperty(GetCompositeValue(unit), name);
}

const View::Property& GetRequiredProperty(const View::Unit& unit, const Name& name) {
  // A null never reaches the dereference, since the check throws first.
  return *CheckPropertyValidity(GetProperty(unit, name), name);
}

void AddProperty(Construction::Unit& unit, const Name& name, Construction::UnitPtr value,
                 Construction::UnitFactory& factory) {
  // The property is made before the unit's kind is looked at, so the value is used up even if the
  // unit is no composite.
  AddProperty(unit, factory.CreateProperty(name, std::move(value)));
}

void AddProperty(Construction::Unit& unit, Construction::PropertyPtr property) {
  GetCompositeValue(unit).Set(std::move(property));
}

void DeleteProperty(Construction::Unit& unit, const Name& name) { GetCompositeValue(unit).Remove(name); }

} // namespace Por::Util
