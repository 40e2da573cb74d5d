#pragma once

#include "enterprise/common/por/visit.h"

namespace Por {
namespace Serialization::Helpers {

// Points the caller's pointer at the visited value when that is an Interface, and sets it to null otherwise.
template <typename Interface>
struct InterfaceCaster {
  void Visit(Interface& value) const { result = &value; }

  template <typename Value>
  void Visit(Value&) const {
    result = nullptr;
  }

  Interface*& result;
};

} // namespace Serialization::Helpers

namespace Detail {

template <typename Layer, uint32_t Index, typename Unit>
auto* CastValue(Unit& unit) {
  using Interface = typename Layer::template Value<Index>;
  Interface* result = nullptr;
  const Serialization::Helpers::InterfaceCaster<Interface> caster{result};
  ApplyPolicy<Layer>(unit, caster);
  return result;
}

} // namespace Detail

// Null for a unit of another kind, at no cost and without a trace. The value stays valid as long as the unit.
inline const View::ArrayValue* AsArray(const View::Unit& unit) {
  return Detail::CastValue<View::Layer, Kind::Array>(unit);
}
inline Construction::ArrayValue* AsArray(Construction::Unit& unit) {
  return Detail::CastValue<Construction::Layer, Kind::Array>(unit);
}
inline const View::CompositeValue* AsComposite(const View::Unit& unit) {
  return Detail::CastValue<View::Layer, Kind::Composite>(unit);
}
inline Construction::CompositeValue* AsComposite(Construction::Unit& unit) {
  return Detail::CastValue<Construction::Layer, Kind::Composite>(unit);
}

} // namespace Por
