/*
 * Replays an existing unit into a handle's builder by walking it, and makes handles on a new
 * accumulator, which copies of a handle then share.
 */
#include "enterprise/common/por/builder/unit_builder_handle.h"

#include "enterprise/common/por/builder/unit_accumulator.h"
#include "enterprise/common/por/builder/unit_constructing_walker.h"

namespace Por::Util {

UnitBuilderHandle UnitBuilderHandle::Unit(const View::Unit& unit) const {
  UnitConstructingWalker walker(*this);
  WalkValueFirstGuide guide;
  WalkUnit(unit, guide, walker);
  return *this;
}

UnitBuilderHandle MakeUnitBuilder(Construction::UnitFactory& factory) {
  return {std::make_shared<UnitAccumulator>(factory), factory};
}

} // namespace Por::Util
