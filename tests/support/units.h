#pragma once

// Short ways to write unit trees down:
//
//   Composite({{"Id", Value(7u)}, {"Tags", WithTrait(Array(u"a", u"b"), "Searchable")}})

#include <initializer_list>
#include <utility>

#include "enterprise/common/por/unit_factory.h"
#include "enterprise/common/por/util/array_helpers.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/utils.h"
#include "tests/support/lending_units.h"

namespace Testing {

using Por::Construction::UnitPtr;

inline UnitPtr Nil() { return Por::GetDefaultUnitFactory().CreateNil(); }

// The argument's type picks the kind. A unit stands for itself.
template <typename T>
UnitPtr Value(const T& value) {
  return Por::GetDefaultUnitFactory().Create(value);
}
inline UnitPtr Value(UnitPtr unit) { return unit; }

template <typename... Elements>
UnitPtr Array(Elements&&... elements) {
  UnitPtr array = Por::GetDefaultUnitFactory().CreateArray();
  (Por::AppendArrayElement(*array, Value(std::forward<Elements>(elements))), ...);
  return array;
}

struct NamedUnit {
  template <typename T>
  NamedUnit(Por::Name name, T&& value) : name(std::move(name)), unit(Value(std::forward<T>(value))) {}

  Por::Name name;
  mutable UnitPtr unit; // Is moved out of an initializer list.
};

inline UnitPtr Composite(std::initializer_list<NamedUnit> properties = {}) {
  UnitPtr composite = Por::GetDefaultUnitFactory().CreateComposite();
  for (const NamedUnit& property : properties)
    Por::Util::AddProperty(*composite, property.name, std::move(property.unit), Por::GetDefaultUnitFactory());
  return composite;
}

template <typename T, typename TraitValue = UnitPtr>
UnitPtr WithTrait(T&& value, const Por::Name& name, TraitValue&& traitValue = Nil()) {
  UnitPtr unit = Value(std::forward<T>(value));
  Por::Util::AddTrait(*unit, name, Value(std::forward<TraitValue>(traitValue)), Por::GetDefaultUnitFactory());
  return unit;
}

template <typename T>
UnitPtr WithTraits(T&& value, std::initializer_list<NamedUnit> traits) {
  UnitPtr unit = Value(std::forward<T>(value));
  for (const NamedUnit& trait : traits)
    unit = WithTrait(std::move(unit), trait.name, std::move(trait.unit));
  return unit;
}

// The same tree, made of lending units.
inline UnitPtr Lent(const UnitPtr& unit) { return Por::Util::CopyUnit(*unit, LendingUnitFactory()); }

} // namespace Testing
