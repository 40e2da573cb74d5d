#include "enterprise/common/por/util/equal.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory_resource>
#include <span>
#include <string>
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

// What is known of each right trait of one name, by its position in the enumeration of that name.
enum class Standing : uint8_t {
  Unknown,
  Partner,       // the first right trait that some left trait equals
  EqualsPartner, // equal to a partner that comes before it
};

// The right traits of one name. Plain data, as a unit may have traits of many names.
struct NameGroup {
  std::string_view name;        // a copy, as a lent name goes with its trait
  Standing* standing = nullptr; // as far as any enumeration of the name has gone
  size_t size = 0;
  bool complete = false; // whether an enumeration has gone to the end of the name

  std::span<Standing> Standings() const { return {standing, size}; }
};

// The groups that the left traits' names pick out among the right traits. Names that come in ascending order, as
// the module's own units give them, are told apart without hashing; the first name out of order has them indexed.
class NameGroups {
public:
  explicit NameGroups(std::pmr::memory_resource& memory) : memory_(memory), groups_(&memory), index_(&memory) {}

  NameGroup& FindOrAdd(std::string_view name) {
    if (NameGroup* const group = Find(name))
      return *group;
    char* const copy = static_cast<char*>(memory_.allocate(name.size(), 1));
    std::memcpy(copy, name.data(), name.size());
    groups_.push_back({{copy, name.size()}});
    if (!index_.empty())
      index_.emplace(groups_.back().name, groups_.size() - 1);
    return groups_.back();
  }

  std::span<NameGroup> All() { return groups_; }

  // Adds one more right trait to the group, unknown as yet. The room doubles whenever the size reaches a power of two.
  void Extend(NameGroup& group) {
    if (group.size == 0 || std::has_single_bit(group.size)) {
      auto* const standing = static_cast<Standing*>(memory_.allocate(group.size ? 2 * group.size : 1, 1));
      std::copy_n(group.standing, group.size, standing);
      if (group.size)
        memory_.deallocate(group.standing, group.size, 1);
      group.standing = standing;
    }
    group.standing[group.size++] = Standing::Unknown;
  }

private:
  // Null when no group of that name was added.
  NameGroup* Find(std::string_view name) {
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

  std::pmr::memory_resource& memory_;
  std::pmr::vector<NameGroup> groups_;
  std::pmr::unordered_map<std::string_view, size_t> index_;
};

// Whether each right trait of the group equals one of its partners; afterwards the group is complete. A right trait
// that equals a left trait equals that trait's partner too, as equality is transitive, and cannot come before it,
// since the partner is the first right trait that the left trait equals. So a trait that no partner before it has
// settled equals no left trait, and each partner is compared only with the traits after it that are still unsettled.
bool EachEqualsAPartner(const View::Unit& right, NameGroups& groups, NameGroup& group) {
  const Name name(std::string(group.name));
  size_t end = group.size; // past the last unsettled trait, once the group is complete
  const auto findEnd = [&] {
    while (end > 0 && group.standing[end - 1] != Standing::Unknown)
      --end;
  };
  findEnd();

  const auto settleAfter = [&](const View::Unit& partner) {
    size_t position = 0;
    ForEachTrait(right, name, [&](const View::Trait& trait) {
      if (position == group.size)
        groups.Extend(group);
      if (group.standing[position] == Standing::Unknown && AreUnitsEqual(partner, trait.unit()))
        group.standing[position] = Standing::EqualsPartner;
      return ++position >= end && group.complete;
    });
    if (!group.complete) {
      group.complete = true;
      end = group.size;
    }
    findEnd();
  };

  bool settled = true;
  size_t position = 0;
  ForEachTrait(right, name, [&](const View::Trait& trait) {
    const Standing at = position < group.size ? group.standing[position] : Standing::Unknown;
    if (at == Standing::Unknown) {
      settled = false;
      return true;
    }
    if (at == Standing::Partner && (!group.complete || end > position + 1))
      settleAfter(trait.unit());
    return ++position >= end && group.complete;
  });
  group.complete = true;
  return settled;
}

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
  // Inclusion both ways, with each pair compared at most once: testing each way on its own would double the work with
  // every level of traits on traits, and a chain of fifty would never finish. Each left trait is compared with the
  // right traits of its name up to the first equal one, its partner. A right trait is known by its position among
  // those of its name: a unit lends a trait only until the next call on its traits, so its address says nothing
  // afterwards. Every right trait has an equal left trait when each is a partner or equals one.
  std::byte room[256]; // Traits of a few names take no memory from the heap.
  std::pmr::monotonic_buffer_resource memory(room, sizeof room, std::pmr::new_delete_resource());
  NameGroups groups(memory);

  const auto lacksPartner = [&](const View::Trait& sought) {
    NameGroup& group = groups.FindOrAdd(sought.name().Text());
    size_t position = 0;
    return !ForEachTrait(right, sought.name(), [&](const View::Trait& trait) {
      if (position == group.size)
        groups.Extend(group);
      const bool partner = AreUnitsEqual(sought.unit(), trait.unit());
      if (partner)
        group.standing[position] = Standing::Partner;
      ++position;
      return partner;
    });
  };
  if (ForEachTrait(left, lacksPartner))
    return false;

  uint64_t count = 0;
  ForEachTrait(right, [&](const View::Trait&) { ++count; });
  uint64_t seen = 0;
  for (const NameGroup& group : groups.All())
    seen += group.size;

  // When the left traits' enumerations have seen every right trait, only the groups with traits that are no partner
  // need a second look; otherwise each group has to be seen to its end.
  uint64_t matched = 0;
  for (NameGroup& group : groups.All()) {
    group.complete = seen == count;
    if ((!group.complete || std::ranges::find(group.Standings(), Standing::Unknown) != group.Standings().end()) &&
        !EachEqualsAPartner(right, groups, group))
      return false;
    matched += group.size;
  }
  return matched == count;
}

} // namespace Por::Util
