#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/dynamic_caster.h"
#include "core/common/error.h"
#include "core/common/guid.h"
#include "enterprise/common/por/meta_info.h"
#include "enterprise/common/por/serialize/shared_buffer.h"

namespace Serialization {

// Answers the sequence of calls that a Serializer was told. The order of the operations is fixed. One thread
// uses it. A call that fails throws and leaves its value and the open objects as they were, so reading can go on.
class Deserializer : public Common::DynamicCasterImpl {
public:
  // Nothing is converted: the stored value must be of exactly this type.
  virtual Deserializer& Read(const MetaInfo& meta, bool& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, uint8_t& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, Common::Guid& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, Common::Error& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, std::u16string& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, uint32_t& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, double& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, uint64_t& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, int32_t& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, int64_t& value) = 0;
  // UTF-8, up to the first NUL.
  virtual Deserializer& Read(const MetaInfo& meta, std::string& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, int16_t& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, uint16_t& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, std::vector<uint8_t>& value) = 0;
  virtual Deserializer& Read(const MetaInfo& meta, SharedBuffer& value) = 0;

  // What comes next: "item" while a container has elements left, "ClassID" once for a polymorphic object, and
  // otherwise what the innermost open object was begun with.
  virtual MetaInfo GetCurrentMetaInfo() = 0;

  virtual Deserializer& BeginObject(const MetaInfo& meta) = 0;
  virtual Deserializer& EndObject() = 0;

  // The version that the innermost open object was stored with, or the default one.
  virtual uint64_t GetSubjectVersion() = 0;
};

} // namespace Serialization
