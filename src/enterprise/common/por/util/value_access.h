#pragma once

// Reads and writes the value of a unit of a known kind. Nothing converts between kinds, and a match allocates nothing.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "enterprise/common/por/error_handler.h"
#include "enterprise/common/por/types_mismatch.h"
#include "enterprise/common/por/visit.h"

namespace Por::Util {

// What a getter does about a unit of another kind: OnMismatch throws, or gives the value to go on with.
namespace TypeMismatchHandlers {

template <typename T>
struct Throw {
  [[noreturn]] Passed<T> OnMismatch(uint32_t actual) const { Detail::ThrowTypeMismatch(KindOf<T>, actual); }
};

// A complex fail-safe value stays the caller's.
template <typename T>
struct ReturnFailSafeValue {
  Passed<T> OnMismatch(uint32_t) const { return failSafe; }

  Passed<T> failSafe;
};

} // namespace TypeMismatchHandlers

namespace Detail {

struct ScalarValueTag {};
struct ComplexValueTag {};

template <StoredType T>
using ValueTagOf = std::conditional_t<ScalarType<T>, ScalarValueTag, ComplexValueTag>;

namespace TypeMismatchHandlers {

template <typename T, typename Tag = ValueTagOf<T>>
struct ReportError {
  Passed<T> OnMismatch(uint32_t actual) const {
    errorHandler->PropertyTypeMismatch(*property, KindOf<T>, actual);
    return failSafe;
  }

  ErrorHandler* errorHandler;
  const Name* property;
  T failSafe;
};

} // namespace TypeMismatchHandlers

// A complex value is not copied: it lives as long as the unit's value, or the handler's fail-safe value.
template <typename T, typename Tag, typename Handler>
class UnitValueGetter {
public:
  explicit UnitValueGetter(const Handler& handler) : handler_(handler) {}

  void Visit(const View::ValueOf<T>& value) { Keep(value.Get()); }

  template <typename Value>
  void Visit(const Value&) {
    Keep(handler_.OnMismatch(KindOfValue<Value>));
  }

  Passed<T> Read(const View::Unit& unit) {
    ApplyPolicy<View::Layer>(unit, *this);
    if constexpr (IsScalar)
      return value_;
    else
      return *value_;
  }

private:
  static constexpr bool IsScalar = std::is_same_v<Tag, ScalarValueTag>;

  void Keep(Passed<T> value) {
    if constexpr (IsScalar)
      value_ = value;
    else
      value_ = &value;
  }

  std::conditional_t<IsScalar, T, const T*> value_{};
  const Handler& handler_;
};

template <typename T, typename Handler>
Passed<T> ReadValue(const View::Unit& unit, const Handler& handler) {
  return UnitValueGetter<T, ValueTagOf<T>, Handler>(handler).Read(unit);
}

template <typename T, typename Target = Modification::ValueOf<T>&>
struct ValueSetter {
  void Visit(Target target) const { target.Set(value); }

  template <typename Value>
  [[noreturn]] void Visit(Value&) const {
    ThrowTypeMismatch();
  }

  Passed<T> value;
};

} // namespace Detail

// Throws Errors::TypeMismatch for a unit of another kind. A complex result refers into the unit.
template <StoredType T>
Passed<T> GetValue(const View::Unit& unit) {
  return Detail::ReadValue<T>(unit, TypeMismatchHandlers::Throw<T>{});
}

// A complex result refers into the unit or to `failSafe`.
template <StoredType T>
Passed<T> GetValueOr(const View::Unit& unit, Passed<T> failSafe) {
  return Detail::ReadValue<T>(unit, TypeMismatchHandlers::ReturnFailSafeValue<T>{failSafe});
}

// Reports a unit of another kind as a mismatch of the named property.
template <StoredType T>
T GetValueOrReport(const View::Unit& unit, ErrorHandler& errorHandler, const Name& property, T failSafe = {}) {
  using Handler = Detail::TypeMismatchHandlers::ReportError<T>;
  return Detail::ReadValue<T>(unit, Handler{&errorHandler, &property, std::move(failSafe)});
}

// Throws Errors::TypeMismatch for a unit of another kind, which then stays as it was.
template <StoredType T>
void SetValue(Modification::Unit& unit, const T& value) {
  const Detail::ValueSetter<T> setter{value};
  ApplyPolicy<Modification::Layer>(unit, setter);
}

// Copies array elements to an output iterator. An element of another kind throws, and those before it stay written.
template <StoredType T, typename OutputIterator>
class ArrayToIterator final : public ItemProcessor<const View::Unit> {
public:
  explicit ArrayToIterator(OutputIterator output) : output_(std::move(output)) {}

  bool Process(const View::Unit& element) override {
    *output_ = GetValue<T>(element);
    ++output_;
    return false;
  }

private:
  OutputIterator output_;
};

} // namespace Por::Util
