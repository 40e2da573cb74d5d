/*
 * Reads and writes optionals as two nested objects that hold a null flag and, unless it is set, a
 * value. Reading replaces the holder's content only after both objects are open, and fills it only
 * once the value is complete. Sets of GUIDs are read item by item, other values in one call.
 */
#include "enterprise/tools/log/binding/optional_binding.h"

#include <utility>

#include "enterprise/common/por/serialize/object_scope.h"
#include "enterprise/common/por/serialize/unit_encoding.h"

namespace Common {
namespace {

using Serialization::Deserializer;
using Serialization::MetaInfo;
using Serialization::ObjectScope;
namespace Tags = Serialization::Tags;

const MetaInfo OptionalMeta(Tags::OptionalType);
const MetaInfo IsNullMeta(Tags::IsNull);
const MetaInfo ValueMeta(Tags::Value);
const MetaInfo SetMeta(Tags::Set);
const MetaInfo ItemMeta(Tags::Item);

// An item counts only if it carries no traits, where missing and empty traits are treated alike.
bool HasNextItem(Deserializer& deserializer) {
  const MetaInfo next = deserializer.GetCurrentMetaInfo();
  const auto isEmpty = [](const auto& traits) { return !traits || traits->empty(); };
  return next.name == ItemMeta.name && isEmpty(next.traits) && isEmpty(next.extraTraits);
}

template <typename T>
void ReadValue(Deserializer& deserializer, T& value) {
  deserializer.Read(ValueMeta, value);
}

void ReadValue(Deserializer& deserializer, std::set<Guid>& guids) {
  const ObjectScope value(deserializer, ValueMeta);
  const ObjectScope set(deserializer, SetMeta);
  // No count is read: the first element that is not a plain item ends the set.
  while (HasNextItem(deserializer)) {
    Guid guid;
    deserializer.Read(ItemMeta, guid);
    // The hint makes insertion cheap when the items come in ascending order. In another order the
    // set is the same, and duplicates are dropped.
    guids.insert(guids.end(), guid);
  }
}

} // namespace

template <typename T>
void ReadOptional(Deserializer& deserializer, const MetaInfo& meta, Optional<T>& holder) {
  const ObjectScope element(deserializer, meta);
  const ObjectScope optional(deserializer, OptionalMeta);
  // Comes after the scopes, so a holder whose element cannot be opened keeps its old value.
  holder = Optional<T>();

  bool isNull = true;
  deserializer.Read(IsNullMeta, isNull);
  if (isNull)
    return;
  // Filled apart from the holder, so a set that fails at its third GUID does not leave two behind.
  T value{};
  ReadValue(deserializer, value);
  holder = std::move(value);
}

// The template's body is not in the header, so each type that callers use needs an instantiation
// here.
template void ReadOptional(Deserializer&, const MetaInfo&, Optional<bool>&);
template void ReadOptional(Deserializer&, const MetaInfo&, Optional<uint32_t>&);
template void ReadOptional(Deserializer&, const MetaInfo&, Optional<int64_t>&);
template void ReadOptional(Deserializer&, const MetaInfo&, Optional<Guid>&);
template void ReadOptional(Deserializer&, const MetaInfo&, Optional<std::u16string>&);
template void ReadOptional(Deserializer&, const MetaInfo&, Optional<std::set<Guid>>&);

void WriteOptional(Serialization::Serializer& serializer, const MetaInfo& meta, const Optional<Error>& holder) {
  ObjectScope element(serializer, meta);
  ObjectScope optional(serializer, OptionalMeta);
  // Written in both cases, since the reader needs the flag to know whether a value follows.
  serializer.Write(IsNullMeta, holder.IsNull());
  if (!holder.IsNull())
    serializer.Write(ValueMeta, holder.Get());
  optional.End();
  element.End();
}

} // namespace Common
