#include "enterprise/common/por/access/trait_paths.h"

#include "core/common/text_encoding.h"
#include "enterprise/common/por/access/unit_path.h"
#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/nesting_guard.h"
#include "enterprise/common/por/util/interface_caster.h"
#include "enterprise/common/por/util/utils.h"

namespace Por {
namespace {

class PathCollector final : public Util::PathConsumer {
public:
  explicit PathCollector(std::vector<std::u16string>& paths) : paths_(paths) {}

  bool Consume(const std::u16string& path) override {
    paths_.push_back(path);
    return false;
  }

private:
  std::vector<std::u16string>& paths_;
};

// Every operation returns true once the consumer has asked to stop.
struct TraitPathEnumerator {
  bool EnterChildren(const View::Unit& unit) {
    const auto enterProperty = [&](const View::Property& item) { return Enter(u'.', item.name().Text(), item.unit()); };
    const auto enterTrait = [&](const View::Trait& item) { return Enter(u'^', item.name().Text(), item.unit()); };
    uint64_t index = 0;
    const auto enterElement = [&](const View::Unit& item) { return Enter(u'.', std::to_string(index++), item); };

    const View::ArrayValue* const array = AsArray(unit);
    const View::CompositeValue* const composite = AsComposite(unit);
    return (array && ForEachElement(*array, enterElement)) ||
           (composite && ForEachProperty(*composite, enterProperty)) ||
           (intoTraitValues && ForEachTrait(unit, enterTrait));
  }

  bool Enter(char16_t separator, const std::string& name, const View::Unit& unit) {
    const NestingGuard nesting;
    const size_t parentLength = path.size();
    path += separator + EscapePathName(Common::FromUtf8(name));
    const bool sought = value ? Util::HasTraitWithValue(unit, trait, *value) : Util::HasTrait(unit, trait);
    const bool stopped = (sought && consumer.Consume(path)) || EnterChildren(unit);
    path.resize(parentLength);
    return stopped;
  }

  const Name& trait;
  const std::u16string* value; // Null for any.
  Util::PathConsumer& consumer;
  bool intoTraitValues;
  std::u16string path = {};
};

} // namespace

void EnumerateTraitPaths(const View::Unit& start, const Name& trait, Util::PathConsumer& consumer,
                         bool intoTraitValues) {
  TraitPathEnumerator{trait, nullptr, consumer, intoTraitValues}.EnterChildren(start);
}

void EnumerateTraitPaths(const View::Unit& start, const Name& trait, std::vector<std::u16string>& paths,
                         bool intoTraitValues) {
  PathCollector collector(paths);
  EnumerateTraitPaths(start, trait, collector, intoTraitValues);
}

void EnumerateTraitPaths(const View::Unit& start, const Name& trait, const std::u16string& value,
                         Util::PathConsumer& consumer, bool intoTraitValues) {
  TraitPathEnumerator{trait, &value, consumer, intoTraitValues}.EnterChildren(start);
}

} // namespace Por
