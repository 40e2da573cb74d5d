#pragma once

// A map is an array of composites, each with its key as the string "first" and its value as "second".

#include <string>

#include "core/common/text_encoding.h"
#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/util/interface_caster.h"
#include "enterprise/common/por/util/value_access.h"

namespace Por {

// Looks the key up in the unit that accepts it: among the properties of a composite, or the items of a map.
// The first item with the key decides, even when it has no value. A key that is no string counts as empty.
template <typename Layer, typename Unit>
class MapElementFinder final : public Detail::NullVisitor<Layer> {
  using Array = typename Layer::template Value<Kind::Array>;
  using Composite = typename Layer::template Value<Kind::Composite>;

public:
  // The key must outlive the finder.
  explicit MapElementFinder(const Name& key) : key_(key) {}

  using Detail::NullVisitor<Layer>::Visit;

  void Visit(Composite& composite) override { result_ = UnitOf(composite, key_); }

  void Visit(Array& array) override {
    ForEachElement(array, [&](Unit& element) {
      Composite* const item = Detail::CastValue<Layer, Kind::Composite>(element);
      if (!item || !IsSoughtKey(UnitOf(*item, "first")))
        return false;
      result_ = UnitOf(*item, "second");
      return true;
    });
  }

  // Null when nothing was found.
  Unit* Result() const { return result_; }

private:
  static Unit* UnitOf(Composite& composite, const Name& name) {
    auto* const property = ResolveProperty(composite, name);
    return property ? &property->unit() : nullptr;
  }

  bool IsSoughtKey(const View::Unit* key) const {
    return key && Common::ToUtf8(Util::GetValueOr<std::u16string>(*key, {})) == key_.Text();
  }

  const Name& key_;
  Unit* result_ = nullptr;
};

// The unit may be null, and of any kind.
inline const View::Unit* FindMapElement(const View::Unit* unit, const Name& key) {
  MapElementFinder<View::Layer, const View::Unit> finder(key);
  if (unit)
    unit->Accept(finder);
  return finder.Result();
}

} // namespace Por
