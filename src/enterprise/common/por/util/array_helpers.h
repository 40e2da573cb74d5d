#pragma once

#include <cstdint>

#include "enterprise/common/por/construction.h"

namespace Por {

// These throw Errors::TypeMismatch for a unit that is no array.
const View::ArrayValue& GetArrayValue(const View::Unit& unit);
Construction::ArrayValue& GetArrayValue(Construction::Unit& unit);
void ForEachArrayElement(const View::Unit& unit, ItemProcessor<const View::Unit>& processor);

// 0 for a unit that is no array.
uint64_t GetArraySize(const View::Unit& unit);

// Null for a unit that is no array. An index past the end is the array's to refuse.
const View::Unit* GetArrayElement(const View::Unit& unit, uint64_t index);
Construction::Unit* GetArrayElement(Construction::Unit& unit, uint64_t index);

// Whether an element equals the unit, with its traits or by value alone. False when `array` is none.
bool ArrayContains(const View::Unit& array, const View::Unit& unit);
bool ArrayContainsValue(const View::Unit& array, const View::Unit& unit);

// When the unit is no array, the element is destroyed and nothing is reported.
void AppendArrayElement(Construction::Unit& unit, Construction::UnitPtr element);

} // namespace Por
