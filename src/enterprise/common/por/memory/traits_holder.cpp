#include "enterprise/common/por/memory/traits_holder.h"

#include <algorithm>
#include <utility>

#include "enterprise/common/por/memory/null_check.h"
#include "enterprise/common/por/memory/owned_items.h"
#include "enterprise/common/por/util/compare.h"

namespace Por {
namespace {

using Construction::TraitPtr;

constexpr Common::SourceFile Source{"enterprise/common/por/traits_holder"};

// A unit that has traits mostly has one to three, such as a type's name and version or an optional's mark and flag.
// Three pointers fit in the smallest block that glibc hands out, which one pointer takes as well.
constexpr size_t FirstCapacity = 3;

auto EqualRangeByName(std::vector<TraitPtr>& traits, const Name& name) {
  const auto first = Detail::LowerBoundByName(traits, name);
  return std::pair(
      first, std::partition_point(first, traits.end(), [&](const TraitPtr& trait) { return trait->name() == name; }));
}

} // namespace

void TraitsHolder::ForEach(ItemProcessor<const View::Trait>& processor) const {
  if (traits_)
    Detail::ProcessItems(*traits_, processor);
}

void TraitsHolder::ForEach(const Name& name, ItemProcessor<const View::Trait>& processor) const {
  if (!traits_)
    return;
  const auto& traits = *traits_;
  size_t index = Detail::LowerBoundByName(traits, name) - traits.begin();
  for (; index < traits.size() && traits[index]->name() == name; ++index) {
    if (processor.Process(*traits[index]))
      return;
  }
}

void TraitsHolder::Add(TraitPtr&& trait) {
  CheckNotNull(trait, Source.Tag("Add", 109));
  if (!traits_) {
    traits_ = std::make_unique<std::vector<TraitPtr>>();
    traits_->reserve(FirstCapacity);
  }

  auto [place, last] = EqualRangeByName(*traits_, trait->name());
  if (place != last) {
    // A NaN is less than no number and no number is less than it. It goes behind them all, where it misleads
    // no later search, and it is nobody's duplicate.
    const View::Unit& unit = trait->unit();
    const bool ordered = Util::CompareValues(unit, unit) == 0;
    place = std::partition_point(place, last, [&](const TraitPtr& present) {
      return ordered ? Util::LessUnits(present->unit(), unit) : Util::CompareUnits(unit, present->unit()) > 0;
    });
    if (place != last && Util::CompareUnits((*place)->unit(), unit) == 0) {
      trait.reset();
      return;
    }
  }
  traits_->insert(place, std::move(trait));
}

uint32_t TraitsHolder::Remove(const Name& name) {
  if (!traits_)
    return 0;
  const auto [first, last] = EqualRangeByName(*traits_, name);
  const auto count = static_cast<uint32_t>(last - first);
  traits_->erase(first, last);
  return count;
}

} // namespace Por
