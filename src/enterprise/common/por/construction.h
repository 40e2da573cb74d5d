#pragma once

// The layer that builds. Shared with the host like the layers it extends: the order of the operations is fixed.
//
// A unit owns everything below it. An operation that is handed an owning pointer takes the item out of it; when
// it refuses the item (a null pointer, a bad index) the caller keeps it. What is removed or replaced is destroyed
// at once.

#include <cstdint>
#include <memory>

#include "enterprise/common/por/modification.h"

namespace Por::Construction {

class Property;
using PropertyPtr = std::unique_ptr<Property>;
using TraitPtr = std::unique_ptr<View::Trait>;

// A trait cannot be changed, only removed and added anew.
class Traits : public Modification::Traits {
public:
  // A trait equal in name and value to one that is there is dropped.
  virtual void Add(TraitPtr&& trait) = 0;

  // Removes every trait of the name and returns how many there were.
  virtual uint32_t Remove(const Name& name) = 0;
};

class NilValue : public Modification::NilValue {};

template <typename T>
class ScalarValue : public Modification::ScalarValue<T> {};

template <typename T>
class ComplexValue : public Modification::ComplexValue<T> {};

class ArrayValue : public Modification::ArrayValue {
public:
  using Modification::ArrayValue::At;
  using Modification::ArrayValue::First;
  using Modification::ArrayValue::ForEach;
  using Modification::ArrayValue::Last;

  virtual void Insert(uint64_t index, UnitPtr&& element) = 0;
  virtual bool First(ItemProcessor<Unit>& processor) = 0;
  virtual bool Last(ItemProcessor<Unit>& processor) = 0;
  virtual void Append(UnitPtr&& element) = 0;
  virtual void Prepend(UnitPtr&& element) = 0;
  virtual bool At(uint64_t index, ItemProcessor<Unit>& processor) = 0;
  virtual void ForEach(ItemProcessor<Unit>& processor) = 0;
};

class CompositeValue : public Modification::CompositeValue {
public:
  using Modification::CompositeValue::Find;
  using Modification::CompositeValue::ForEach;
  using Modification::CompositeValue::iterator;

  virtual void ForEach(ItemProcessor<Property>& processor) = 0;
  virtual bool Find(const Name& name, ItemProcessor<Property>& processor) = 0;

  // Replaces a property of the same name.
  virtual void Set(PropertyPtr&& property) = 0;

  // A missing name is no error.
  virtual void Remove(const Name& name) = 0;

  virtual PropertyIterator<Property> iterator() = 0;
};

template <typename T>
using ValueOf = Por::Detail::SelectForKind<T, NilValue, ScalarValue<T>, ComplexValue<T>, ArrayValue, CompositeValue>;

struct Layer {
  template <uint32_t Index>
  using Value = ValueOf<TypeOfKind<Index>>;
};

using UnitBuilder = Por::Detail::Visitor<Layer>;
using NullVisitor = Por::Detail::NullVisitor<Layer>;

namespace Detail {

template <typename Policy>
using UnitVisitorAdaptor = Por::Detail::VisitorAdaptor<Layer, Policy>;

} // namespace Detail

class Unit : public Modification::Unit {
public:
  using Modification::Unit::Accept;
  using Modification::Unit::traits;

  virtual void Accept(UnitBuilder& builder) = 0;
  virtual Traits& traits() = 0;
};

class Property : public Modification::Property {
public:
  using View::Property::unit;

  Unit& unit() override = 0;
};

} // namespace Por::Construction
