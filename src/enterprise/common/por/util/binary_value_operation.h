#pragma once

#include "enterprise/common/por/visit.h"

// Finds the kinds of two units, one virtual call each, and calls an operation with both value interfaces.
namespace Por::Util::BinaryValueOperation {

template <typename Operation, typename LeftValue>
struct RightResolver {
  template <typename RightValue>
  void Visit(const RightValue& right) const {
    operation(left, right);
  }

  Operation& operation;
  LeftValue& left;
};

template <typename Operation, typename RightUnit = const View::Unit>
struct LeftResolver {
  template <typename LeftValue>
  void Visit(LeftValue& left) const {
    const RightResolver<Operation, LeftValue> resolver{operation, left};
    ApplyPolicy<View::Layer>(right, resolver);
  }

  Operation& operation;
  RightUnit& right;
};

template <typename LeftLayer = View::Layer, typename LeftUnit, typename Operation>
void Apply(LeftUnit& left, const View::Unit& right, Operation operation) {
  const LeftResolver<Operation> resolver{operation, right};
  ApplyPolicy<LeftLayer>(left, resolver);
}

} // namespace Por::Util::BinaryValueOperation
