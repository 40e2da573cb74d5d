/*
 * Tags a tree by mutual recursion: Process hands the unit's value to EqualityTagSetter, which adds
 * the trait to a stored value and sends a new finalizer through any other value that is not nil,
 * which leads back to Process.
 */
#include "enterprise/common/por/pattern/matching_pattern_finalizer.h"

#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/util/utils.h"
#include "enterprise/common/por/visit.h"

namespace Por {
namespace {

struct EqualityTagSetter {
  template <typename Value>
  void Visit(Value& value) const {
    // A nil falls through both branches and stays untagged; without other traits, MatchUnit then
    // takes it as matching anything.
    if constexpr (StoredType<TypeOfValue<Value>>) {
      Util::AddTrait(unit, "EqualValue", factory.Create(value.Get()), factory);
    } else if constexpr (KindOfValue<Value> != Kind::Nil) {
      const NestingGuard nesting;
      MatchingPatternFinalizer finalizer(factory);
      value.ForEach(finalizer);
    }
  }

  Construction::Unit& unit;
  Construction::UnitFactory& factory;
};

} // namespace

bool MatchingPatternFinalizer::Process(Construction::Unit& unit) {
  const EqualityTagSetter setter{unit, factory_};
  ApplyPolicy<Construction::Layer>(unit, setter);
  return false;
}

} // namespace Por
