#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "core/common/guid.h"
#include "enterprise/common/optional.h"
#include "enterprise/common/por/serialize/deserializer.h"
#include "enterprise/common/por/serialize/serializer.h"

// An optional is stored as the object `meta` around an "optional_type" with "is_null" and, if there is one, "value".
namespace Common {

// On failure the holder is untouched if the element is not an optional at all, and otherwise empty.
// T is bool, uint32_t, int64_t, Guid, std::u16string or std::set<Guid>.
template <typename T>
void ReadOptional(Serialization::Deserializer& deserializer, const Serialization::MetaInfo& meta, Optional<T>& holder);

void WriteOptional(Serialization::Serializer& serializer, const Serialization::MetaInfo& meta,
                   const Optional<Error>& holder);

} // namespace Common
