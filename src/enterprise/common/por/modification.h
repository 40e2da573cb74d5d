#pragma once

// The layer that changes values in place. It can neither add nor remove a trait or a property.
// Shared with the host like the layer it extends: the order of the operations is fixed.

#include <cstdint>
#include <memory>

#include "enterprise/common/por/view.h"

namespace Por::Construction {

class Unit;
using UnitPtr = std::unique_ptr<Unit>;

} // namespace Por::Construction

namespace Por::Modification {

class Traits : public View::Traits {};

class NilValue : public View::NilValue {};

template <typename T>
class ScalarValue : public View::ScalarValue<T> {
public:
  virtual void Set(T value) = 0;
};

template <typename T>
class ComplexValue : public View::ComplexValue<T> {
public:
  virtual void Set(const T& value) = 0;
};

class Unit;
class Property;

// Elements are added as deep copies; the source stays with the caller. An index equal to the size appends.
class ArrayValue : public View::ArrayValue {
public:
  using View::ArrayValue::At;
  using View::ArrayValue::First;
  using View::ArrayValue::ForEach;
  using View::ArrayValue::Last;

  virtual void Clear() = 0;
  virtual void InsertCopy(uint64_t index, const Construction::UnitPtr& source) = 0;
  virtual void RemoveAt(uint64_t index) = 0;
  virtual bool First(ItemProcessor<Unit>& processor) = 0;
  virtual bool Last(ItemProcessor<Unit>& processor) = 0;
  virtual void AppendCopy(const Construction::UnitPtr& source) = 0;
  virtual void PrependCopy(const Construction::UnitPtr& source) = 0;

  // Both do nothing to an empty array.
  virtual void RemoveLast() = 0;
  virtual void RemoveFirst() = 0;

  virtual bool At(uint64_t index, ItemProcessor<Unit>& processor) = 0;
  virtual void ForEach(ItemProcessor<Unit>& processor) = 0;
};

class CompositeValue : public View::CompositeValue {
public:
  using View::CompositeValue::Find;
  using View::CompositeValue::ForEach;

  virtual void ForEach(ItemProcessor<Property>& processor) = 0;
  virtual bool Find(const Name& name, ItemProcessor<Property>& processor) = 0;
};

template <typename T>
using ValueOf = Por::Detail::SelectForKind<T, NilValue, ScalarValue<T>, ComplexValue<T>, ArrayValue, CompositeValue>;

struct Layer {
  template <uint32_t Index>
  using Value = ValueOf<TypeOfKind<Index>>;
};

using UnitWriter = Por::Detail::Visitor<Layer>;
using NullVisitor = Por::Detail::NullVisitor<Layer>;

namespace Detail {

template <typename Policy>
using UnitVisitorAdaptor = Por::Detail::VisitorAdaptor<Layer, Policy>;

} // namespace Detail

class Unit : public View::Unit {
public:
  using View::Unit::Accept;

  virtual void Accept(UnitWriter& writer) = 0;
};

class Property : public View::Property {
public:
  using View::Property::unit;

  virtual Unit& unit() = 0;
};

} // namespace Por::Modification
