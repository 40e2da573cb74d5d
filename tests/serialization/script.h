#pragma once

// A sequence of serialization calls, written down as the tree that it is.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "enterprise/common/por/serialize/por_serializer.h"
#include "tests/support/units.h"

namespace Testing {

using Serialization::MetaInfo;

using Scalar = std::variant<bool, uint8_t, uint16_t, int16_t, uint32_t, int32_t, uint64_t, int64_t, double, Por::Blob,
                            Common::Guid, std::u16string, std::string>;

// A value, or else an object around its children.
struct Script {
  MetaInfo meta;
  std::optional<Scalar> value;
  std::vector<Script> children;
};

inline Script Field(MetaInfo meta, Scalar value) { return {std::move(meta), std::move(value), {}}; }
inline Script Field(const char* name, Scalar value) { return Field(MetaInfo(name), std::move(value)); }

inline Script Block(MetaInfo meta, std::vector<Script> children = {}) {
  return {std::move(meta), std::nullopt, std::move(children)};
}
inline Script Block(const char* name, std::vector<Script> children = {}) {
  return Block(MetaInfo(name), std::move(children));
}

inline Serialization::MetaInfoTraits Traits(std::vector<Serialization::MetaInfoTrait> traits) {
  return std::make_shared<std::vector<Serialization::MetaInfoTrait>>(std::move(traits));
}

inline void Play(const Script& script, Serialization::Serializer& serializer) {
  if (script.value) {
    std::visit([&](const auto& value) { serializer.Write(script.meta, value); }, *script.value);
    return;
  }
  serializer.BeginObject(script.meta);
  for (const Script& child : script.children)
    Play(child, serializer);
  serializer.EndObject();
}

inline UnitPtr Serialize(const Script& script) {
  UnitPtr result;
  Play(script, *Por::Serialization::CreatePORSerializer(&Por::GetDefaultUnitFactory(), result));
  return result;
}

} // namespace Testing
