#pragma once

#include <cstdint>
#include <memory>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/serialize/deserializer.h"
#include "enterprise/common/por/unit_factory.h"

namespace Por::Serialization {

// A deserializer over units, which can also hand one out whole. The order of the operations is fixed.
class PorAwareDeserializer : public ::Serialization::Deserializer, Common::NonCopyable {
public:
  // A deep copy, or null where no unit was written. A unit of more than MaxNesting levels is refused.
  virtual PorAwareDeserializer& ReadUnit(const ::Serialization::MetaInfo& meta, std::unique_ptr<View::Unit>& unit) = 0;
  virtual PorAwareDeserializer& ReadUnit(const ::Serialization::MetaInfo& meta,
                                         std::unique_ptr<Modification::Unit>& unit) = 0;
  virtual PorAwareDeserializer& ReadUnit(const ::Serialization::MetaInfo& meta, Construction::UnitPtr& unit) = 0;

  // What the copies are made with. Null when the host has no factory: they are then made in memory.
  virtual Construction::UnitFactory* GetUnitFactory() = 0;
};

// Reads objects laid out as unit_encoding.h describes. The outermost value or object is `root`, whatever name it
// is asked by. The tree may be of any shape: what does not fit a call fails that call, and what no call asks for is
// ignored. The tree and the factory must outlive the deserializer.
std::unique_ptr<PorAwareDeserializer> CreatePORDeserializer(const View::Unit& root, uint64_t defaultVersion,
                                                            Construction::UnitFactory* factory);

} // namespace Por::Serialization
