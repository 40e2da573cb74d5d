/*
 * Holds the elements of an array unit in a vector of owning pointers and hands them to processors
 * as view, modification or construction units. First and Last are At with a computed index.
 * Append, Prepend and their copying forms are Insert or InsertCopy at the end or the start, so the
 * index rules sit in a few methods.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "enterprise/common/por/construction.h"

namespace Por {

// Refuses an element that does not exist with Errors::IndexOutOfRange and a null one with Errors::NullArgument,
// before anything changes.
class ArrayValueHolder final : public Construction::ArrayValue {
public:
  ~ArrayValueHolder() override;

  bool IsEmpty() const override { return elements_.empty(); }
  uint64_t Size() const override { return elements_.size(); }

  // An empty array has no element 0, so First refuses it with an error instead of returning false.
  bool First(ItemProcessor<const View::Unit>& processor) const override { return At(0, processor); }
  bool First(ItemProcessor<Modification::Unit>& processor) override { return At(0, processor); }
  bool First(ItemProcessor<Construction::Unit>& processor) override { return At(0, processor); }

  // Of an empty array the index wraps around, and is refused like any other.
  bool Last(ItemProcessor<const View::Unit>& processor) const override { return At(Size() - 1, processor); }
  bool Last(ItemProcessor<Modification::Unit>& processor) override { return At(Size() - 1, processor); }
  bool Last(ItemProcessor<Construction::Unit>& processor) override { return At(Size() - 1, processor); }

  bool At(uint64_t index, ItemProcessor<const View::Unit>& processor) const override;
  bool At(uint64_t index, ItemProcessor<Modification::Unit>& processor) override;
  bool At(uint64_t index, ItemProcessor<Construction::Unit>& processor) override;

  void ForEach(ItemProcessor<const View::Unit>& processor) const override;
  void ForEach(ItemProcessor<Modification::Unit>& processor) override;
  void ForEach(ItemProcessor<Construction::Unit>& processor) override;

  void Insert(uint64_t index, Construction::UnitPtr&& element) override;
  // The size is a valid index here, though not for At: with three elements, Insert(3) appends
  // while At(3) is refused.
  void Append(Construction::UnitPtr&& element) override { Insert(Size(), std::move(element)); }
  void Prepend(Construction::UnitPtr&& element) override { Insert(0, std::move(element)); }

  void InsertCopy(uint64_t index, const Construction::UnitPtr& source) override;
  void AppendCopy(const Construction::UnitPtr& source) override { InsertCopy(Size(), source); }
  void PrependCopy(const Construction::UnitPtr& source) override { InsertCopy(0, source); }

  void Clear() override { elements_.clear(); }
  void RemoveAt(uint64_t index) override;
  void RemoveLast() override;
  void RemoveFirst() override;

private:
  // Const, yet it gives a changeable unit, because the constness of the vector does not reach
  // through its pointers. A const caller has to narrow the result to View::Unit itself.
  Construction::Unit& Element(uint64_t index) const;

  std::vector<Construction::UnitPtr> elements_;
};

} // namespace Por
