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
// Room for three costs 16 bytes more than room for one, and spares the reallocations that would leave the smaller
// buffers' room unused in the chunk.
constexpr size_t FirstCapacity = 3;

template <typename Traits>
auto EqualRangeByName(Traits& traits, const Name& name) {
  const auto first = Detail::LowerBoundByName(traits, name);
  return std::pair(first,
                   std::partition_point(first, traits.end(), [&](const auto& trait) { return trait->name() == name; }));
}

} // namespace

void TraitsHolder::ForEach(ItemProcessor<const View::Trait>& processor) const {
  if (traits_)
    Detail::ProcessItems(traits_->list, processor);
}

void TraitsHolder::ForEach(const Name& name, ItemProcessor<const View::Trait>& processor) const {
  if (!traits_)
    return;
  const auto& traits = traits_->list;
  size_t index = Detail::LowerBoundByName(traits, name) - traits.begin();
  for (; index < traits.size() && traits[index]->name() == name; ++index) {
    if (processor.Process(*traits[index]))
      return;
  }
}

void TraitsHolder::Add(TraitPtr&& trait) {
  CheckNotNull(trait, Source.Tag("Add", 109));
  if (!traits_) {
    traits_ = std::make_unique<Items>();
    traits_->list.reserve(FirstCapacity);
  }

  auto [place, last] = EqualRangeByName(traits_->list, trait->name());
  if (place != last) {
    // A NaN is less than no number and no number is less than it. It goes behind them all, where it misleads
    // no later search, and it is nobody's duplicate.
    const View::Unit& unit = trait->unit();
    const bool ordered = Util::CompareValues(unit, unit) == 0;
    place = std::partition_point(place, last, [&](const auto& present) {
      return ordered ? Util::LessUnits(present->unit(), unit) : Util::CompareUnits(unit, present->unit()) > 0;
    });
    if (place != last && Util::CompareUnits((*place)->unit(), unit) == 0) {
      trait.reset();
      return;
    }
  }
  traits_->list.insert(place, std::move(trait));
}

uint32_t TraitsHolder::Remove(const Name& name) {
  if (!traits_)
    return 0;
  const auto [first, last] = EqualRangeByName(traits_->list, name);
  const auto count = static_cast<uint32_t>(last - first);
  traits_->list.erase(first, last);
  return count;
}

} // namespace Por
