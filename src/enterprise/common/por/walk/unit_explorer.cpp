#include "enterprise/common/por/walk/unit_explorer.h"

namespace Por::View {

bool BaseUnitExplorer::Process(const Unit& unit) {
  stopped_ = Examine(unit);
  if (!stopped_)
    unit.Accept(*this);
  return stopped_;
}

void BaseUnitExplorer::Visit(const ArrayValue& array) { Por::Detail::ExploreElements(*this, array); }

void BaseUnitExplorer::Visit(const CompositeValue& composite) {
  const NestingGuard nesting;
  composite.ForEach(*this);
}

} // namespace Por::View
