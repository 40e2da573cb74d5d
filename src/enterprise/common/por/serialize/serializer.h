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

// Is told an object as a nested sequence of calls: BeginObject, named values and inner objects, EndObject.
// The order of the operations is fixed. One thread uses it. Failures are thrown, and after one the serializer
// is only fit to be destroyed.
class Serializer : public Common::DynamicCasterImpl {
public:
  virtual Serializer& Write(const MetaInfo& meta, bool value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, uint8_t value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, const Common::Guid& value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, const Common::Error& value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, const std::u16string& value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, uint32_t value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, double value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, uint64_t value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, int32_t value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, int64_t value) = 0;
  // UTF-8, up to the first NUL.
  virtual Serializer& Write(const MetaInfo& meta, const std::string& value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, int16_t value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, uint16_t value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, const std::vector<uint8_t>& value) = 0;
  virtual Serializer& Write(const MetaInfo& meta, const SharedBuffer& value) = 0;

  // Empties the vector and returns its storage, which stays.
  virtual uint8_t* ClearBuffer(std::vector<uint8_t>& buffer) = 0;
  virtual SharedBuffer CreateSharedBuffer() = 0;

  // What the innermost open object was begun with.
  virtual MetaInfo GetCurrentMetaInfo() = 0;

  virtual Serializer& BeginObject(const MetaInfo& meta) = 0;
  virtual Serializer& EndObject() = 0;

  // Kept for the callers and never written: a stored version comes from a MetaInfo alone.
  virtual void SetSubjectVersion(uint64_t version) = 0;
  virtual uint64_t GetSubjectVersion() = 0;

  // A text literal would be taken for a bool.
  Serializer& Write(const MetaInfo& meta, const void* value) = delete;
};

} // namespace Serialization
