#pragma once

#include <memory>

#include "core/common/non_copyable.h"
#include "enterprise/common/por/serialize/serializer.h"
#include "enterprise/common/por/unit_factory.h"

namespace Por::Serialization {

// A serializer that builds units, and so can also be given a ready one. The order of the operations is fixed.
class PorAwareSerializer : public ::Serialization::Serializer, Common::NonCopyable {
public:
  // Writes a deep copy. Null is written as a marked nil that reads back as no unit.
  virtual PorAwareSerializer& WriteUnit(const ::Serialization::MetaInfo& meta, const View::Unit* unit) = 0;
};

// Lays objects out as unit_encoding.h describes. Empties `result`; each outermost value or object then replaces
// it as soon as it is complete, without its name. The factory and `result` must outlive the serializer.
std::unique_ptr<PorAwareSerializer> CreatePORSerializer(Construction::UnitFactory* factory,
                                                        Construction::UnitPtr& result);

} // namespace Por::Serialization
