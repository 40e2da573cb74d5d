#include "enterprise/common/por/util/compare.h"

#include <optional>

#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/util/binary_value_operation.h"
#include "enterprise/common/por/util/compare_errors.h"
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

// Paired traits are equal, so only the unpaired ones can decide.
class TraitsComparisonWalker final : public UnitTraitsWalker {
public:
  bool ProcessPair(const View::Trait&, const View::Trait&) override { return false; }
  bool ProcessLeftOverflow(const View::Trait& left) override { return Offer(left_, left); }
  bool ProcessRightOverflow(const View::Trait& right) override { return Offer(right_, right); }

  int32_t Result() const {
    if (!left_.pending || !right_.pending)
      return ThreeWay(left_.pending != nullptr, right_.pending != nullptr);
    const int32_t order = ThreeWay(left_.pending->name(), right_.pending->name());
    return order != 0 ? order : CompareUnits(left_.pending->unit(), right_.pending->unit());
  }

private:
  // A side is represented by the least of its unpaired traits that bear the first unpaired name.
  struct Side {
    const View::Trait* pending = nullptr;
    bool done = false;
  };

  bool Offer(Side& side, const View::Trait& trait) {
    if (side.pending && trait.name() != side.pending->name())
      side.done = true;
    if (!side.done && (!side.pending || LessUnits(trait.unit(), side.pending->unit())))
      side.pending = &trait;
    return left_.done && right_.done;
  }

  Side left_;
  Side right_;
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

int32_t CompareTraits(const View::Unit& left, const View::Unit& right) {
  TraitsComparisonWalker walker;
  WalkUnitTraits(left, right, walker);
  return walker.Result();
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
