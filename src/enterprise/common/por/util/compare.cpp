#include "enterprise/common/por/util/compare.h"

#include <optional>

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/util/binary_value_operation.h"
#include "enterprise/common/por/util/compare_errors.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/util/paired_walks.h"
#include "enterprise/common/por/util/three_way.h"

namespace Por::Util {
namespace {

using Detail::ThreeWay;

struct ArrayComparisonWalker final : ArrayElementsWalker {
  bool ProcessPair(const View::Unit& left, const View::Unit& right) override {
    return Decide(CompareUnits(left, right));
  }
  bool ProcessLeftOverflow(const View::Unit&) override { return Decide(1); }
  bool ProcessRightOverflow(const View::Unit&) override { return Decide(-1); }

  bool Decide(int32_t order) {
    result = order;
    return order != 0;
  }

  int32_t result = 0;
};

// The first name that each side has alone decides before any value does. The empty name counts as none.
class CompositeComparisonWalker final : public CompositePropertyWalker {
public:
  bool ProcessPair(const View::Property& left, const View::Property& right) override {
    if (result_ == 0 && !NamesDiffer())
      result_ = CompareUnits(left.unit(), right.unit());
    return false;
  }
  bool ProcessLeftOverflow(const View::Property& left) override { return Keep(leftName_, left); }
  bool ProcessRightOverflow(const View::Property& right) override { return Keep(rightName_, right); }

  int32_t Result() const { return NamesDiffer() ? ThreeWay(leftName_, rightName_) : result_; }

private:
  bool NamesDiffer() const { return leftName_ || rightName_; }

  bool Keep(std::optional<Name>& first, const View::Property& property) {
    if (!first && !property.name().IsEmpty())
      first.emplace(property.name());
    return leftName_ && rightName_;
  }

  int32_t result_ = 0;
  std::optional<Name> leftName_;
  std::optional<Name> rightName_;
};

int32_t CompareArrays(const View::ArrayValue& left, const View::ArrayValue& right) {
  if (const int32_t order = ThreeWay(left.Size(), right.Size()))
    return order;
  ArrayComparisonWalker walker;
  WalkArrayElements(left, right, walker);
  return walker.result;
}

int32_t CompareComposites(const View::CompositeValue& left, const View::CompositeValue& right) {
  CompositeComparisonWalker walker;
  WalkCompositeProperties(left, right, walker);
  return walker.Result();
}

// Calls the function with the trait at `position` among the unit's traits.
template <typename Function>
void WithTraitAt(const View::Unit& unit, uint64_t position, Function function) {
  uint64_t index = 0;
  ForEachTrait(unit, [&](const View::Trait& trait) {
    if (index++ != position)
      return false;
    function(trait);
    return true;
  });
}

// A side is represented by the least of its unpaired traits that bear the first unpaired name. It is known by its
// name and its position among the side's traits: a unit lends a trait only until the next call on its traits, so
// its address says nothing afterwards.
struct Pending {
  std::optional<Name> name;
  uint64_t position = 0;
};

Pending FindPending(const View::Unit& side, const View::Unit& other) {
  Pending pending;
  // Lent by the enumeration below, which keeps it valid while it runs; calls made inside it lend their own.
  const View::Trait* least = nullptr;
  uint64_t position = 0;
  ForEachTrait(side, [&](const View::Trait& trait) {
    const uint64_t here = position++;
    const bool paired = ForEachTrait(
        other, trait.name(), [&](const View::Trait& partner) { return AreUnitsEqual(trait.unit(), partner.unit()); });
    if (paired)
      return false;
    if (!pending.name) {
      pending = {trait.name(), here};
      least = &trait;
      return false;
    }
    if (trait.name() != *pending.name)
      return true;
    if (LessUnits(trait.unit(), least->unit())) {
      pending.position = here;
      least = &trait;
    }
    return false;
  });
  return pending;
}

// Paired traits are equal, so only the unpaired ones can decide.
int32_t CompareTraits(const View::Unit& left, const View::Unit& right) {
  const Pending leftPending = FindPending(left, right);
  const Pending rightPending = FindPending(right, left);
  if (!leftPending.name || !rightPending.name)
    return ThreeWay(leftPending.name.has_value(), rightPending.name.has_value());
  int32_t order = ThreeWay(*leftPending.name, *rightPending.name);
  if (order != 0)
    return order;
  WithTraitAt(left, leftPending.position, [&](const View::Trait& least) {
    WithTraitAt(right, rightPending.position,
                [&](const View::Trait& partner) { order = CompareUnits(least.unit(), partner.unit()); });
  });
  return order;
}

struct PerformValueCompare {
  template <typename Left, typename Right>
  void operator()(const Left& left, const Right& right) const {
    constexpr uint32_t LeftKind = KindOfValue<Left>;
    if constexpr (LeftKind != KindOfValue<Right> || LeftKind == Kind::Nil)
      result = ThreeWay(LeftKind, KindOfValue<Right>);
    else if constexpr (LeftKind == Kind::Error)
      result = CompareErrors(left.Get(), right.Get());
    else if constexpr (LeftKind == Kind::Array)
      result = CompareArrays(left, right);
    else if constexpr (LeftKind == Kind::Composite)
      result = CompareComposites(left, right);
    else
      result = ThreeWay(left.Get(), right.Get());
  }

  int32_t& result;
};

} // namespace

int32_t CompareValues(const View::Unit& left, const View::Unit& right) {
  int32_t result = 0;
  BinaryValueOperation::Apply(left, right, PerformValueCompare{result});
  return result;
}

int32_t CompareUnits(const View::Unit& left, const View::Unit& right) {
  if (&left == &right)
    return 0;
  const NestingGuard nesting;
  const int32_t order = CompareValues(left, right);
  return order != 0 ? order : CompareTraits(left, right);
}

bool LessUnits(const View::Unit& left, const View::Unit& right) { return CompareUnits(left, right) < 0; }

} // namespace Por::Util
