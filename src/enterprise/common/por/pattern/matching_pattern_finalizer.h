#pragma once

#include "enterprise/common/por/unit_factory.h"

namespace Por {

// Makes a tree into the pattern that asks for its values: every unit that holds a stored value gets a copy of it as
// the trait "EqualValue". Refuses to go deeper than MaxNesting.
class MatchingPatternFinalizer final : public ItemProcessor<Construction::Unit>,
                                       public ItemProcessor<Construction::Property> {
public:
  explicit MatchingPatternFinalizer(Construction::UnitFactory& factory) : factory_(factory) {}

  bool Process(Construction::Unit& unit) override;
  bool Process(Construction::Property& property) override { return Process(property.unit()); }

private:
  Construction::UnitFactory& factory_;
};

} // namespace Por
