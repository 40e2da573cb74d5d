#include "enterprise/common/por/util/equal.h"

#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <vector>

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/util/binary_value_operation.h"
#include "enterprise/common/por/util/compare_errors.h"
#include "enterprise/common/por/util/paired_walks.h"

namespace Por::Util {
namespace {

const View::Unit& UnitOf(const View::Unit& element) { return element; }
const View::Unit& UnitOf(const View::Property& property) { return property.unit(); }

template <typename Item>
struct EqualityChecker final : PairWalker<Item> {
  bool ProcessPair(const Item& left, const Item& right) override {
    return !AreUnitsEqual(UnitOf(left), UnitOf(right)) && Differ();
  }
  bool ProcessLeftOverflow(const Item&) override { return Differ(); }
  bool ProcessRightOverflow(const Item&) override { return Differ(); }

  bool Differ() {
    equal = false;
    return true;
  }

  bool equal = true;
};

using ArrayEqualityChecker = EqualityChecker<View::Unit>;
using CompositeEqualityChecker = EqualityChecker<View::Property>;

bool ArraysEqual(const View::ArrayValue& left, const View::ArrayValue& right) {
  ArrayEqualityChecker checker;
  WalkArrayElements(left, right, checker);
  return checker.equal;
}

bool CompositesEqual(const View::CompositeValue& left, const View::CompositeValue& right) {
  CompositeEqualityChecker checker;
  WalkCompositeProperties(left, right, checker);
  return checker.equal;
}

struct ValueComparator {
  template <typename Left, typename Right>
  void operator()(const Left& left, const Right& right) const {
    constexpr uint32_t LeftKind = KindOfValue<Left>;
    if constexpr (LeftKind != KindOfValue<Right> || LeftKind == Kind::Nil)
      equal = LeftKind == KindOfValue<Right>;
    else if constexpr (LeftKind == Kind::Error)
      equal = CompareErrors(left.Get(), right.Get()) == 0;
    else if constexpr (LeftKind == Kind::Array)
      equal = ArraysEqual(left, right);
    else if constexpr (LeftKind == Kind::Composite)
      equal = CompositesEqual(left, right);
    else
      equal = left.Get() == right.Get();
  }

  bool& equal;
};

} // namespace

bool AreUnitsEqual(const View::Unit& left, const View::Unit& right) {
  const NestingGuard nesting;
  return &left == &right || (AreTraitsEqual(left, right) && AreValuesEqual(left, right));
}

bool AreValuesEqual(const View::Unit& left, const View::Unit& right) {
  bool equal = false;
  BinaryValueOperation::Apply(left, right, ValueComparator{equal});
  return equal;
}

bool AreTraitsIncluded(const View::Unit& left, const View::Unit& right) {
  const auto isMissing = [&](const View::Trait& sought) {
    return !ForEachTrait(right, sought.name(),
                         [&](const View::Trait& trait) { return AreUnitsEqual(sought.unit(), trait.unit()); });
  };
  return !ForEachTrait(left, isMissing);
}

bool AreTraitsEqual(const View::Unit& left, const View::Unit& right) {
  // Each pair is compared once. Testing inclusion both ways would double the work with every level of traits on
  // traits, and a chain of fifty would never finish. A right trait is known by its position among the right unit's
  // traits: a unit lends a trait only for the call, so its address says nothing afterwards.
  std::byte room[64]; // Only a unit with hundreds of traits takes memory from the heap.
  std::pmr::monotonic_buffer_resource memory(room, sizeof room, std::pmr::new_delete_resource());
  std::pmr::vector<bool> matched(&memory);

  const auto lacksPartner = [&](const View::Trait& sought) {
    bool found = false;
    size_t position = 0;
    ForEachTrait(right, [&](const View::Trait& trait) {
      if (trait.name() == sought.name() && AreUnitsEqual(sought.unit(), trait.unit())) {
        matched.resize(std::max(matched.size(), position + 1));
        matched[position] = true;
        found = true;
      }
      ++position;
    });
    return !found;
  };
  size_t position = 0;
  return !ForEachTrait(left, lacksPartner) &&
         !ForEachTrait(right, [&](const View::Trait&) { return position >= matched.size() || !matched[position++]; });
}

} // namespace Por::Util
