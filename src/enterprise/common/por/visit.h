#pragma once

// Visits a unit with a generic function in place of a visitor class:
//
//   Visit(unit, [&](const auto& value) {
//     if constexpr (StoredType<TypeOfValue<decltype(value)>>)
//       Print(value.Get());
//   });

#include "enterprise/common/por/construction.h"

namespace Por {
namespace Detail {

template <typename Function>
struct FunctionPolicy {
  template <typename Value>
  void Visit(Value& value) {
    function(value);
  }

  Function& function;
};

} // namespace Detail

// Joins lambdas into one function, of which overload resolution picks the best.
template <typename... Functions>
struct Overloaded : Functions... {
  using Functions::operator()...;
};
template <typename... Functions>
Overloaded(Functions...) -> Overloaded<Functions...>;

// Hands the unit's value, as Layer sees it, to the policy's Visit.
template <typename Layer, typename Unit, typename Policy>
void ApplyPolicy(Unit& unit, Policy& policy) {
  Detail::VisitorAdaptor<Layer, Policy> adaptor(policy);
  unit.Accept(adaptor);
}

// Calls the function with the unit's value interface of the given layer.
template <typename Layer = View::Layer, typename Unit, typename Function>
void Visit(Unit& unit, Function function) {
  Detail::FunctionPolicy<Function> policy{function};
  ApplyPolicy<Layer>(unit, policy);
}

} // namespace Por
