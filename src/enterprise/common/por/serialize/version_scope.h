#pragma once

#include <cstdint>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/serialize/serializer.h"

namespace Serialization {

// Puts a subject version in force for its lifetime. Version 0 asks for no change.
class VersionScope : Common::NonCopyable {
public:
  VersionScope(Serializer& serializer, uint64_t requested)
      : serializer_(serializer), requested_(requested), found_(serializer.GetSubjectVersion()),
        changed_(requested != 0 && requested != found_) {
    if (changed_)
      serializer_.SetSubjectVersion(requested_);
  }

  ~VersionScope() {
    if (changed_)
      serializer_.SetSubjectVersion(found_);
  }

  // For the MetaInfo of the element inside: a version is stored only where it changes.
  uint64_t ElementVersion() const { return changed_ ? requested_ : 0; }

private:
  Serializer& serializer_;
  const uint64_t requested_;
  const uint64_t found_;
  const bool changed_;
};

} // namespace Serialization
