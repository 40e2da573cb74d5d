#pragma once

#include "enterprise/common/por/construction.h"
#include "enterprise/common/por/memory/small_objects.h"

namespace Por {

// Keeps properties sorted by name. Setting them in ascending order takes constant time each.
class CompositeValueHolder final : public Construction::CompositeValue {
public:
  ~CompositeValueHolder() override;

  void ForEach(ItemProcessor<const View::Property>& processor) const override;
  void ForEach(ItemProcessor<Modification::Property>& processor) override;
  void ForEach(ItemProcessor<Construction::Property>& processor) override;

  bool Find(const Name& name, ItemProcessor<const View::Property>& processor) const override;
  bool Find(const Name& name, ItemProcessor<Modification::Property>& processor) override;
  bool Find(const Name& name, ItemProcessor<Construction::Property>& processor) override;

  // An iterator keeps a position, not a property, and so survives changes. Past the end, Current throws
  // Errors::IndexOutOfRange.
  PropertyIterator<const View::Property> iterator() const override;
  PropertyIterator<Construction::Property> iterator() override;

  void Set(Construction::PropertyPtr&& property) override;
  void Remove(const Name& name) override;

  // Room for `count` properties, so that a composite whose size its builder knows grows in one step.
  void Reserve(size_t count) { properties_.reserve(count); }

private:
  struct IteratorState;

  Detail::SmallVector<Construction::PropertyPtr> properties_;
};

} // namespace Por
