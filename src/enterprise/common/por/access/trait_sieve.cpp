#include "enterprise/common/por/access/trait_sieve.h"

#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/utils.h"

namespace Por {
namespace View {

auto SieveTraits::MakeFilter(ItemProcessor<const Trait>& target) const {
  return MakeProcessor<const Trait>(
      [this, &target](const Trait& trait) { return (trait.name() == name_) != exclude_ && target.Process(trait); });
}

void SieveTraits::ForEach(ItemProcessor<const Trait>& processor) const {
  auto filter = MakeFilter(processor);
  inner_.ForEach(filter);
}

void SieveTraits::ForEach(const Name& name, ItemProcessor<const Trait>& processor) const {
  auto filter = MakeFilter(processor);
  inner_.ForEach(name, filter);
}

} // namespace View

namespace Util {

void ReplaceProperty(const std::shared_ptr<const View::Unit>& value, Construction::Unit& composite, const Name& name,
                     Construction::UnitFactory& factory) {
  Construction::UnitPtr replacement = value ? CopyUnit(*value, factory) : factory.CreateComposite();
  if (const View::Property* const old = GetProperty(composite, name)) {
    const View::ExcludeTraitUnit withoutEmptyMark(old->unit(), "IsEmpty");
    ApplyTraits(View::ExcludeTraitUnit(withoutEmptyMark, "ptr_mark"), *replacement, factory);
  }
  AddProperty(composite, name, std::move(replacement), factory);
}

} // namespace Util
} // namespace Por
