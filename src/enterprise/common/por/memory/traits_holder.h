#pragma once

#include <cstdint>
#include <memory>

#include "enterprise/common/por/construction.h"
#include "enterprise/common/por/memory/small_objects.h"

namespace Por {

// Keeps traits sorted by name and, within a name, by unit.
class TraitsHolder final : public Construction::Traits {
public:
  void ForEach(ItemProcessor<const View::Trait>& processor) const override;
  void ForEach(const Name& name, ItemProcessor<const View::Trait>& processor) const override;
  void Add(Construction::TraitPtr&& trait) override;
  uint32_t Remove(const Name& name) override;

private:
  struct Items : Detail::SmallObject<Items> {
    Detail::SmallVector<Construction::TraitPtr> list;
  };

  // Null until the first Add: most units never have a trait.
  std::unique_ptr<Items> traits_;
};

} // namespace Por
