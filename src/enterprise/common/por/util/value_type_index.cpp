#include "enterprise/common/por/util/value_type_index.h"

#include "enterprise/common/por/visit.h"

namespace Por::Util {

uint32_t GetValueTypeIndex(const View::Unit& unit) {
  GetValueTypeIndexVisitor visitor;
  ApplyPolicy<View::Layer>(unit, visitor);
  return visitor.Get();
}

} // namespace Por::Util
