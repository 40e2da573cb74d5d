#pragma once

// The layer that reads a unit: one value and a set of traits, each of which is a named unit again.
//
// Every interface here is shared with the host, which hands us units of its own making: the order of the
// operations is fixed, and nothing may assume what class stands behind one. Failures are thrown as Common::Error.
// There are no locks: any number of threads may read a tree while none changes it.
//
// How long what a unit hands out stays valid, in every layer; the module relies on no more and no less:
// - An element, property or trait that a container (an array, a composite, a unit's traits) lends to a processor
//   stays valid until the next call on that same container begins, or the container goes. The module keeps a
//   property that Find lent after Find has returned, and holds a trait while the enumeration that lent it goes on.
//   A call made on the container from inside the processor lends items of its own and leaves those of the calls
//   around it valid.
// - A value interface that a unit hands to a visitor stays valid as long as the unit.
// - What an item or value returns by reference (name, unit, a complex value's Get) stays valid as long as the item
//   or value that returned it.
// The module's own units keep everything in place until it is removed or destroyed.

#include <cstdint>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/item_processor.h"
#include "enterprise/common/por/kinds.h"
#include "enterprise/common/por/name.h"
#include "enterprise/common/por/property_iterator.h"
#include "enterprise/common/por/visitor.h"

namespace Por::View {

class Unit;

class Property : Common::NonCopyable {
public:
  virtual ~Property() = default;

  virtual const Name& name() const = 0;
  virtual const Unit& unit() const = 0;
};

class Trait : Common::NonCopyable {
public:
  virtual ~Trait() = default;

  virtual const Name& name() const = 0;
  virtual const Unit& unit() const = 0;
};

// Several traits may share a name.
class Traits : Common::NonCopyable {
public:
  virtual ~Traits() = default;

  virtual void ForEach(ItemProcessor<const Trait>& processor) const = 0;
  virtual void ForEach(const Name& name, ItemProcessor<const Trait>& processor) const = 0;
};

class NilValue : Common::NonCopyable {
public:
  using Type = NilTag;

  virtual ~NilValue() = default;
};

template <typename T>
class ScalarValue : Common::NonCopyable {
public:
  using Type = T;

  virtual ~ScalarValue() = default;

  virtual T Get() const = 0;
};

template <typename T>
class ComplexValue : Common::NonCopyable {
public:
  using Type = T;

  virtual ~ComplexValue() = default;

  // Refers into the value, and stays valid as long as it.
  virtual const T& Get() const = 0;
};

class ArrayValue : Common::NonCopyable {
public:
  using Type = ArrayTag;

  virtual ~ArrayValue() = default;

  virtual bool IsEmpty() const = 0;
  virtual uint64_t Size() const = 0;

  // These three return what the processor returned. The element must exist.
  virtual bool First(ItemProcessor<const Unit>& processor) const = 0;
  virtual bool Last(ItemProcessor<const Unit>& processor) const = 0;
  virtual bool At(uint64_t index, ItemProcessor<const Unit>& processor) const = 0;

  virtual void ForEach(ItemProcessor<const Unit>& processor) const = 0;
};

// Properties stand in ascending order of their names, and no name occurs twice.
class CompositeValue : Common::NonCopyable {
public:
  using Type = CompositeTag;

  virtual ~CompositeValue() = default;

  virtual void ForEach(ItemProcessor<const Property>& processor) const = 0;

  // Whether the property exists, whatever the processor returned.
  virtual bool Find(const Name& name, ItemProcessor<const Property>& processor) const = 0;

  virtual PropertyIterator<const Property> iterator() const = 0;
};

// The value interface for an entry of KindTypes.
template <typename T>
using ValueOf = Por::Detail::SelectForKind<T, NilValue, ScalarValue<T>, ComplexValue<T>, ArrayValue, CompositeValue>;

struct Layer {
  template <uint32_t Index>
  using Value = const ValueOf<TypeOfKind<Index>>;
};

using UnitReader = Por::Detail::Visitor<Layer>;
using NullVisitor = Por::Detail::NullVisitor<Layer>;

namespace Detail {

template <typename Policy>
using UnitVisitorAdaptor = Por::Detail::VisitorAdaptor<Layer, Policy>;

} // namespace Detail

class Unit : Common::NonCopyable {
public:
  virtual ~Unit() = default;

  // Calls exactly one Visit: that of the unit's kind, which never changes.
  virtual void Accept(UnitReader& reader) const = 0;

  virtual const Traits& traits() const = 0;
};

} // namespace Por::View
