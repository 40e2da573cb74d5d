#include "enterprise/common/por/walk/unit_walker.h"

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/visit.h"

namespace Por::Util {
namespace {

class HierarchyWalkerCrossroad final : public TraitValueCrossroad {
public:
  HierarchyWalkerCrossroad(TraitValueGuide& guide, UnitWalker& walker, const View::Unit& unit)
      : guide_(guide), walker_(walker), unit_(unit) {}

  void WalkValue(bool deep) override {
    Visit(unit_, Overloaded{[&](const View::NilValue&) { walker_.Nil(); },
                            [&](const View::ArrayValue& array) { WalkArray(array, deep); },
                            [&](const View::CompositeValue& composite) { WalkComposite(composite, deep); },
                            [&](const auto& value) { PassValue(walker_, value.Get()); }});
  }

  void WalkTraits() override {
    ForEachTrait(unit_, [&](const View::Trait& trait) {
      walker_.Trait(trait.name());
      WalkNested(trait.unit());
    });
  }

private:
  void WalkArray(const View::ArrayValue& array, bool deep) {
    walker_.Array();
    if (deep)
      ForEachElement(array, [&](const View::Unit& element) { WalkNested(element); });
  }

  void WalkComposite(const View::CompositeValue& composite, bool deep) {
    walker_.Composite();
    if (!deep)
      return;
    ForEachProperty(composite, [&](const View::Property& property) {
      walker_.Property(property.name());
      WalkNested(property.unit());
    });
  }

  void WalkNested(const View::Unit& unit) {
    const NestingGuard nesting;
    walker_.Begin();
    WalkUnit(unit, guide_, walker_);
    walker_.End();
  }

  TraitValueGuide& guide_;
  UnitWalker& walker_;
  const View::Unit& unit_;
};

} // namespace

void WalkValueFirstGuide::Guide(TraitValueCrossroad& crossroad) {
  crossroad.WalkValue(true);
  crossroad.WalkTraits();
}

void WalkUnit(const View::Unit& unit, TraitValueGuide& guide, UnitWalker& walker) {
  HierarchyWalkerCrossroad crossroad(guide, walker, unit);
  guide.Guide(crossroad);
}

} // namespace Por::Util
