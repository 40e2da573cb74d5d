#include "enterprise/common/por/walk/tree_utils.h"

#include "core/common/text_encoding.h"
#include "enterprise/common/por/access/unit_path.h"
#include "enterprise/common/por/util/array_helpers.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/interface_caster.h"
#include "enterprise/common/por/util/utils.h"
#include "enterprise/common/por/util/value_access.h"

namespace Por::Util {

void DeletePropertyAtPath(Construction::Unit& root, std::u16string& path) {
  const Name name = PopLastPathSegment(path, nullptr);
  if (Construction::Unit* const parent = WalkPath(path, &root))
    DeleteProperty(*parent, name);
}

// Marked properties are skipped, not copied and then deleted by path: that would take quadratic time in a large
// composite, and a path cannot spell every name.
Construction::UnitPtr CopyWithoutMarkedProperties(const View::Unit& source, const Name& mark,
                                                  Construction::UnitFactory& factory) {
  Construction::UnitPtr copy;
  if (const View::CompositeValue* const composite = AsComposite(source)) {
    const NestingGuard nesting;
    copy = factory.CreateComposite();
    // Asked at once, so that a factory's unit of another kind is refused also when nothing is put into it.
    Construction::CompositeValue& target = GetCompositeValue(*copy);
    ForEachProperty(*composite, [&](const View::Property& property) {
      if (!HasTrait(property.unit(), mark))
        target.Set(
            factory.CreateProperty(property.name(), CopyWithoutMarkedProperties(property.unit(), mark, factory)));
    });
  } else if (const View::ArrayValue* const array = AsArray(source)) {
    const NestingGuard nesting;
    copy = factory.CreateArray();
    Construction::ArrayValue& target = GetArrayValue(*copy);
    ForEachElement(*array, [&](const View::Unit& element) {
      if (HasTrait(element, mark))
        throw Detail::MakeTypeMismatchError(Kind::Composite, Kind::Array);
      target.Append(CopyWithoutMarkedProperties(element, mark, factory));
    });
  } else {
    return CopyUnit(source, factory);
  }

  CopyTraits(source, *copy, factory);
  return copy;
}

bool HasTraitAnywhere::Process(const View::Unit& unit) {
  if (HasTrait(unit, name_))
    return true;
  const View::CompositeValue* const composite = AsComposite(unit);
  if (!composite)
    return false;
  const NestingGuard nesting;
  return ForEachProperty(*composite, [&](const View::Property& property) { return Process(property.unit()); });
}

bool HasTraitWithValueAnywhere::Examine(const View::Unit& unit) { return HasTraitWithValue(unit, name_, value_); }

bool TraitRemover::Process(Construction::Unit& unit) {
  count_ += RemoveTrait(unit, name_);
  return Construction::BaseUnitExplorer::Process(unit);
}

void PropertyCounter::Visit(const View::CompositeValue& composite) {
  const NestingGuard nesting;
  composite.ForEach(*this);
}

bool PropertyCounter::Process(const View::Property& property) {
  ++count_;
  property.unit().Accept(*this);
  return false;
}

bool TraitsComposition::Process(const View::Trait& trait) {
  if (!text_.empty())
    text_ += u'+';
  const std::u16string name = Common::FromUtf8(trait.name().Text());
  text_ += GetValueOr<std::u16string>(trait.unit(), name);
  return false;
}

bool TraitsCollection::Process(const View::Trait& trait) {
  entries_.push_back({trait.name(), CopyUnit(trait.unit(), factory_)});
  return false;
}

} // namespace Por::Util
