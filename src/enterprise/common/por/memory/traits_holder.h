#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "enterprise/common/por/construction.h"

namespace Por {

// Keeps traits sorted by name and, within a name, by unit.
class TraitsHolder final : public Construction::Traits {
public:
  void ForEach(ItemProcessor<const View::Trait>& processor) const override;
  void ForEach(const Name& name, ItemProcessor<const View::Trait>& processor) const override;
  void Add(Construction::TraitPtr&& trait) override;
  uint32_t Remove(const Name& name) override;

private:
  // Null until the first Add: most units never have a trait.
  std::unique_ptr<std::vector<Construction::TraitPtr>> traits_;
};

} // namespace Por
