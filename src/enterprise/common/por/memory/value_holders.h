/*
 * Stores the value of a nil, scalar or complex unit directly in the holder, scalars passed by
 * value and complex ones by reference.
 */
#pragma once

#include "enterprise/common/por/construction.h"

namespace Por {

class NilValueHolder final : public Construction::NilValue {};

template <typename T>
class ScalarValueHolder final : public Construction::ScalarValue<T> {
public:
  explicit ScalarValueHolder(T value) : value_(value) {}

  T Get() const override { return value_; }
  void Set(T value) override { value_ = value; }

private:
  T value_;
};

template <typename T>
class ComplexValueHolder final : public Construction::ComplexValue<T> {
public:
  explicit ComplexValueHolder(const T& value) : value_(value) {}

  // Refers to the stored value itself, so a later Set shows through it.
  const T& Get() const override { return value_; }
  void Set(const T& value) override { value_ = value; }

private:
  T value_;
};

} // namespace Por
