#pragma once

#include "enterprise/common/por/kinds.h"

// Builders, their handles and walkers have one operation per stored kind, named as the kind is in Por::Kind.
// clang-format off
#define POR_FOR_EACH_VALUE_OPERATION(X) \
  X(Boolean) X(Byte) X(SByte) X(Word) X(SWord) X(DWord) X(SDWord) X(QWord) X(SQWord) X(Double) \
  X(Blob) X(Guid) X(String) X(Error)
// clang-format on

namespace Por::Util {

template <uint32_t Index>
using ArgumentOfKind = Passed<TypeOfKind<Index>>;

// Calls the target's operation for the kind of T.
template <typename Target, StoredType T>
void PassValue(Target& target, const T& value) {
#define POR_PASS(kind)                                                                                                 \
  if constexpr (KindOf<T> == Kind::kind)                                                                               \
    target.kind(value);
  POR_FOR_EACH_VALUE_OPERATION(POR_PASS)
#undef POR_PASS
}

} // namespace Por::Util
