#include "enterprise/common/por/util/equal.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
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

// The right traits of one name: a range of positions among the matched flags. The name is a copy, as a lent name
// goes with its trait.
struct NameGroup {
  std::string_view name;
  size_t first = 0;
  size_t size = 0;
};

// The groups that the left traits' names pick out among the right traits. Names that come in ascending order, as
// the module's own units give them, are told apart without hashing; the first name out of order has them indexed.
class NameGroups {
public:
  explicit NameGroups(std::pmr::memory_resource& memory) : memory_(memory), groups_(&memory), index_(&memory) {}

  // Null when no group of that name was added.
  const NameGroup* Find(std::string_view name) {
    if (groups_.empty())
      return nullptr;
    if (name == groups_.back().name)
      return &groups_.back();
    if (index_.empty() && name > groups_.back().name)
      return nullptr;
    if (index_.empty()) {
      for (size_t group = 0; group < groups_.size(); ++group)
        index_.emplace(groups_[group].name, group);
    }
    const auto found = index_.find(name);
    return found == index_.end() ? nullptr : &groups_[found->second];
  }

  void Add(std::string_view name, size_t first, size_t size) {
    char* const copy = static_cast<char*>(memory_.allocate(name.size(), 1));
    std::memcpy(copy, name.data(), name.size());
    groups_.push_back({{copy, name.size()}, first, size});
    if (!index_.empty())
      index_.emplace(groups_.back().name, groups_.size() - 1);
  }

private:
  std::pmr::memory_resource& memory_;
  std::pmr::vector<NameGroup> groups_;
  std::pmr::unordered_map<std::string_view, size_t> index_;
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
  // traits, and a chain of fifty would never finish. A left trait is compared with the right traits of its name
  // alone, among which a right trait is known by its position: a unit lends a trait only until the next call on its
  // traits, so its address says nothing afterwards. Every right trait is matched when each group of one name is matched
  // throughout and the groups add up to all of the right traits.
  std::byte room[256]; // Only a unit with a dozen traits or more takes memory from the heap.
  std::pmr::monotonic_buffer_resource memory(room, sizeof room, std::pmr::new_delete_resource());
  NameGroups groups(memory);
  std::pmr::vector<bool> matched(&memory);

  const auto lacksPartner = [&](const View::Trait& sought) {
    const std::string_view name = sought.name().Text();
    const NameGroup* const group = groups.Find(name);
    const size_t first = group ? group->first : matched.size();
    bool found = false;
    size_t position = 0;
    ForEachTrait(right, sought.name(), [&](const View::Trait& trait) {
      const bool equal = AreUnitsEqual(sought.unit(), trait.unit());
      if (!group)
        matched.push_back(equal);
      else if (equal && position < group->size)
        matched[first + position] = true;
      found = found || equal;
      ++position;
    });
    if (!group)
      groups.Add(name, first, position);
    return !found;
  };
  if (ForEachTrait(left, lacksPartner) || std::find(matched.begin(), matched.end(), false) != matched.end())
    return false;
  uint64_t count = 0;
  ForEachTrait(right, [&](const View::Trait&) { ++count; });
  return count == matched.size();
}

} // namespace Por::Util
