#pragma once

#include "enterprise/common/por/access/const_data_accessor.h"
#include "enterprise/common/por/construction.h"

namespace Por {

// A trait of this name on a property's unit says that the property holds no value yet.
inline constexpr char NilMark[] = "Nil";

// A missing property is no error; a unit that is no composite throws Errors::TypeMismatch.
void ClearNilMark(Construction::Unit& composite, const Name& property);

// Whether the accessor reaches a unit without the mark.
bool HasNonNilValue(const ConstDataAccessor& accessor);

} // namespace Por
