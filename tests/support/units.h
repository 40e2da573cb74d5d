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

// The factory of the trees below: lending units when the host lends, else the in-memory model.
inline Por::Construction::UnitFactory& TreeFactory() {
  return HostLendsUnits() ? LendingUnitFactory() : Por::GetDefaultUnitFactory();
}

inline UnitPtr Nil() { return TreeFactory().CreateNil(); }

// The argument's type picks the kind. A unit stands for itself.
template <typename T>
UnitPtr Value(const T& value) {
  return TreeFactory().Create(value);
}
inline UnitPtr Value(UnitPtr unit) { return unit; }

template <typename... Elements>
UnitPtr Array(Elements&&... elements) {
  UnitPtr array = TreeFactory().CreateArray();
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
  UnitPtr composite = TreeFactory().CreateComposite();
  for (const NamedUnit& property : properties)
    Por::Util::AddProperty(*composite, property.name, std::move(property.unit), TreeFactory());
  return composite;
}

template <typename T, typename TraitValue = UnitPtr>
UnitPtr WithTrait(T&& value, const Por::Name& name, TraitValue&& traitValue = Nil()) {
  UnitPtr unit = Value(std::forward<T>(value));
  Por::Util::AddTrait(*unit, name, Value(std::forward<TraitValue>(traitValue)), TreeFactory());
  return unit;
}

template <typename T>
UnitPtr WithTraits(T&& value, std::initializer_list<NamedUnit> traits) {
  UnitPtr unit = Value(std::forward<T>(value));
  for (const NamedUnit& trait : traits)
    unit = WithTrait(std::move(unit), trait.name, std::move(trait.unit));
  return unit;
}

// Skips a test of what only the in-memory model promises (its order within a trait name, its errors, its memory)
// when the trees are made of lending units.
#define SKIP_UNLESS_TREES_IN_MEMORY()                                                                                  \
  if (::Testing::HostLendsUnits())                                                                                     \
  GTEST_SKIP() << "about the in-memory model"

// What tells one unit from another where a host lends its units through adapters of their own: the unit's traits,
// which stay with it.
inline const void* IdentityOf(const Por::View::Unit* unit) { return unit ? &unit->traits() : nullptr; }
inline const void* IdentityOf(const Por::View::Unit& unit) { return IdentityOf(&unit); }

// The same tree, made of lending units.
inline UnitPtr Lent(const UnitPtr& unit) { return Por::Util::CopyUnit(*unit, LendingUnitFactory()); }

} // namespace Testing
