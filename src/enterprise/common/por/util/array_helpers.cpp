#include "enterprise/common/por/util/array_helpers.h"

#include <utility>

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/strict_visitors.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/util/interface_caster.h"

namespace Por {
namespace {

template <typename Unit>
Unit* ResolveElement(Unit& unit, uint64_t index) {
  Unit* result = nullptr;
  if (auto* array = AsArray(unit)) {
    WithElement(*array, index, [&](Unit& element) {
      result = &element;
      return true;
    });
  }
  return result;
}

bool Contains(const View::Unit& array, const View::Unit& sought, bool (*equal)(const View::Unit&, const View::Unit&)) {
  const View::ArrayValue* elements = AsArray(array);
  return elements && ForEachElement(*elements, [&](const View::Unit& element) { return equal(sought, element); });
}

} // namespace

const View::ArrayValue& GetArrayValue(const View::Unit& unit) {
  return Detail::RequireValue<View::Layer, Kind::Array>(unit);
}

Construction::ArrayValue& GetArrayValue(Construction::Unit& unit) {
  return Detail::RequireValue<Construction::Layer, Kind::Array>(unit);
}

void ForEachArrayElement(const View::Unit& unit, ItemProcessor<const View::Unit>& processor) {
  View::ForEachArrayElementVisitor visitor(processor);
  unit.Accept(visitor);
}

uint64_t GetArraySize(const View::Unit& unit) {
  const View::ArrayValue* array = AsArray(unit);
  return array ? array->Size() : 0;
}

const View::Unit* GetArrayElement(const View::Unit& unit, uint64_t index) { return ResolveElement(unit, index); }

Construction::Unit* GetArrayElement(Construction::Unit& unit, uint64_t index) { return ResolveElement(unit, index); }

bool ArrayContains(const View::Unit& array, const View::Unit& unit) {
  return Contains(array, unit, Util::AreUnitsEqual);
}

bool ArrayContainsValue(const View::Unit& array, const View::Unit& unit) {
  return Contains(array, unit, Util::AreValuesEqual);
}

void AppendArrayElement(Construction::Unit& unit, Construction::UnitPtr element) {
  if (Construction::ArrayValue* array = AsArray(unit))
    array->Append(std::move(element));
}

} // namespace Por
