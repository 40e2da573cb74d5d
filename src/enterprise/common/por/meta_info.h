#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Serialization {

// A trait to attach to a serialized object. All three texts have static lifetime.
struct MetaInfoTrait {
  const char* name;
  const char* valueType; // "StringValue" for a string unit that holds `value`, "NilValue" for a nil unit.
  const char* value;
};

// Null when there are none.
using MetaInfoTraits = std::shared_ptr<std::vector<MetaInfoTrait>>;

inline constinit const MetaInfoTraits NoMetaInfoTraits;

// Goes with every value that is written or read.
struct MetaInfo {
  // The name must not be null.
  explicit MetaInfo(const char* name, bool flag = false) : name(name), flag(flag) {}
  MetaInfo(const char* name, uint64_t version, MetaInfoTraits traits, MetaInfoTraits extraTraits, bool flag = false)
      : name(name), version(version), traits(std::move(traits)), extraTraits(std::move(extraTraits)), flag(flag) {}

  std::string name;     // UTF-8.
  uint64_t version = 0; // 0 for none.
  MetaInfoTraits traits;
  MetaInfoTraits extraTraits;

  // Carried along and never interpreted.
  bool flag = false;
  uint64_t word1 = 0;
  uint64_t word2 = 0;
};

} // namespace Serialization
