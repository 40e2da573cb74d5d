#pragma once

// Visitors that accept one kind and throw Errors::TypeMismatch, as a plain Common::Error, for every other.

#include <cstdint>

#include "enterprise/common/por/construction.h"
#include "enterprise/common/por/types_mismatch.h"

namespace Por {
namespace Util {

struct TypeMismatchThrowingVisitor {
  template <typename Value>
  [[noreturn]] void Visit(Value&) const {
    throw Detail::MakeTypeMismatchError(expected, KindOfValue<Value>);
  }

  uint32_t expected;
};

} // namespace Util

namespace Detail {

// Throws for the expected kind too, until a derived class overrides that Visit.
template <typename Layer>
class TypeMismatchThrowingVisitor : public VisitorAdaptor<Layer, Util::TypeMismatchThrowingVisitor> {
public:
  explicit TypeMismatchThrowingVisitor(uint32_t expected)
      : VisitorAdaptor<Layer, Util::TypeMismatchThrowingVisitor>(mismatch_), mismatch_{expected} {}

private:
  Util::TypeMismatchThrowingVisitor mismatch_;
};

template <typename Layer, uint32_t Expected>
class SingleKindVisitor : public TypeMismatchThrowingVisitor<Layer> {
public:
  SingleKindVisitor() : TypeMismatchThrowingVisitor<Layer>(Expected) {}

  using TypeMismatchThrowingVisitor<Layer>::Visit;
  void Visit(typename Layer::template Value<Expected>&) override {}
};

// The value interface of a unit that must be of the expected kind.
template <typename Layer, uint32_t Expected, typename Unit>
auto& RequireValue(Unit& unit) {
  using Value = typename Layer::template Value<Expected>;
  struct Accessor final : SingleKindVisitor<Layer, Expected> {
    void Visit(Value& visited) override { value = &visited; }
    Value* value = nullptr;
  } accessor;
  unit.Accept(accessor);
  return *accessor.value;
}

} // namespace Detail

namespace View {

using TypeMismatchThrowingVisitor = Por::Detail::TypeMismatchThrowingVisitor<Layer>;
using ArrayVisitor = Por::Detail::SingleKindVisitor<Layer, Kind::Array>;
using CompositeVisitor = Por::Detail::SingleKindVisitor<Layer, Kind::Composite>;

class ForEachArrayElementVisitor : public ArrayVisitor {
public:
  explicit ForEachArrayElementVisitor(ItemProcessor<const Unit>& processor) : processor_(processor) {}

  void Visit(const ArrayValue& array) override { array.ForEach(processor_); }

private:
  ItemProcessor<const Unit>& processor_;
};

} // namespace View

namespace Construction {

using TypeMismatchThrowingVisitor = Por::Detail::TypeMismatchThrowingVisitor<Layer>;
using ArrayVisitor = Por::Detail::SingleKindVisitor<Layer, Kind::Array>;
using CompositeVisitor = Por::Detail::SingleKindVisitor<Layer, Kind::Composite>;

} // namespace Construction
} // namespace Por
