#pragma once

#include "enterprise/common/por/kinds.h"
#include "enterprise/common/por/name.h"

namespace Por {

enum class FieldRole { Ordinary, PrimaryKey };

// As the type of a field: a unit of any kind, nil until it is set.
struct AnyUnit {};

// A property of a plain type. T is a stored type or AnyUnit.
template <typename T>
struct Field {
  Name name;
  FieldRole role = FieldRole::Ordinary;
};

} // namespace Por
