#pragma once

// Enumerations with a function in place of a processor. The function returns true to stop, or nothing to see every
// item; the result tells whether it stopped. Items come in the highest layer that the container allows.

#include <type_traits>
#include <utility>

#include "enterprise/common/por/construction.h"

namespace Por {
namespace Detail {

template <typename Container, typename ViewItem, typename ModificationItem, typename ConstructionItem>
using ItemFor = std::conditional_t<
    std::is_convertible_v<Container*, Construction::ValueOf<TypeOfValue<Container>>*>, ConstructionItem,
    std::conditional_t<std::is_convertible_v<Container*, Modification::ValueOf<TypeOfValue<Container>>*>,
                       ModificationItem, const ViewItem>>;

template <typename Array>
using ElementOf = ItemFor<Array, View::Unit, Modification::Unit, Construction::Unit>;
template <typename Composite>
using PropertyOf = ItemFor<Composite, View::Property, Modification::Property, Construction::Property>;

template <typename Item, typename Container, typename Function, typename... Filter>
bool Enumerate(Container& container, Function function, const Filter&... filter) {
  auto processor = MakeProcessor<Item>(std::move(function));
  container.ForEach(filter..., processor);
  return processor.Stopped();
}

} // namespace Detail

template <typename Array, typename Function>
bool ForEachElement(Array& array, Function function) {
  return Detail::Enumerate<Detail::ElementOf<Array>>(array, std::move(function));
}

template <typename Composite, typename Function>
bool ForEachProperty(Composite& composite, Function function) {
  return Detail::Enumerate<Detail::PropertyOf<Composite>>(composite, std::move(function));
}

template <typename Function>
bool ForEachTrait(const View::Unit& unit, Function function) {
  return Detail::Enumerate<const View::Trait>(unit.traits(), std::move(function));
}

template <typename Function>
bool ForEachTrait(const View::Unit& unit, const Name& name, Function function) {
  return Detail::Enumerate<const View::Trait>(unit.traits(), std::move(function), name);
}

// Calls the function with one element, which must exist, and returns its answer.
template <typename Array, typename Function>
bool WithElement(Array& array, uint64_t index, Function function) {
  auto processor = MakeProcessor<Detail::ElementOf<Array>>(std::move(function));
  array.At(index, processor);
  return processor.Stopped();
}

// Calls the function with the property of that name, and returns whether there is one.
template <typename Composite, typename Function>
bool WithProperty(Composite& composite, const Name& name, Function function) {
  auto processor = MakeProcessor<Detail::PropertyOf<Composite>>(std::move(function));
  return composite.Find(name, processor);
}

// Null when there is no property of that name.
template <typename Composite>
auto* ResolveProperty(Composite& composite, const Name& name) {
  Detail::PropertyOf<Composite>* result = nullptr;
  WithProperty(composite, name, [&](Detail::PropertyOf<Composite>& property) {
    result = &property;
    return true;
  });
  return result;
}

} // namespace Por
