/*
 * Keeps the elements of an in-memory array and lends them to processors of the view, modification
 * and construction layers. The overloads for the three layers share one lookup or one loop and
 * differ only in the type the processor sees. A bad index throws, whereas removing the first or
 * last element of an empty array does nothing.
 */
#include "enterprise/common/por/memory/array_value_holder.h"

#include <utility>

#include "enterprise/common/por/memory/in_memory_unit_factory.h"
#include "enterprise/common/por/memory/null_check.h"
#include "enterprise/common/por/memory/owned_items.h"
#include "enterprise/common/por/util/copy.h"

namespace Por {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/por/array_value_holder"};

void CheckOutOfRange(uint64_t index, uint64_t bound) {
  if (index >= bound)
    throw ModuleError(Errors::IndexOutOfRange, IndexOutOfRangeKey, Source.Tag("CheckOutOfRange", 53));
}

void CheckInsertion(uint64_t index, uint64_t size, const Construction::UnitPtr& element) {
  // An index equal to the size is valid here and appends: with 3 elements, 3 passes and 4 throws.
  CheckOutOfRange(index, size + 1);
  CheckNotNull(element, Source.Tag("CheckInsertion", 60));
}

} // namespace

ArrayValueHolder::~ArrayValueHolder() { Detail::DestroyInBatches(elements_); }

// Constness stops at the pointer, so this one const lookup can serve the read-only and the
// changing overloads of At.
Construction::Unit& ArrayValueHolder::Element(uint64_t index) const {
  CheckOutOfRange(index, Size());
  return *elements_[index];
}

bool ArrayValueHolder::At(uint64_t index, ItemProcessor<const View::Unit>& processor) const {
  return processor.Process(Element(index));
}

bool ArrayValueHolder::At(uint64_t index, ItemProcessor<Modification::Unit>& processor) {
  return processor.Process(Element(index));
}

bool ArrayValueHolder::At(uint64_t index, ItemProcessor<Construction::Unit>& processor) {
  return processor.Process(Element(index));
}

void ArrayValueHolder::ForEach(ItemProcessor<const View::Unit>& processor) const {
  Detail::ProcessItems(elements_, processor);
}

void ArrayValueHolder::ForEach(ItemProcessor<Modification::Unit>& processor) {
  Detail::ProcessItems(elements_, processor);
}

void ArrayValueHolder::ForEach(ItemProcessor<Construction::Unit>& processor) {
  Detail::ProcessItems(elements_, processor);
}

void ArrayValueHolder::Insert(uint64_t index, Construction::UnitPtr&& element) {
  CheckInsertion(index, Size(), element);
  elements_.insert(elements_.begin() + static_cast<ptrdiff_t>(index), std::move(element));
}

void ArrayValueHolder::InsertCopy(uint64_t index, const Construction::UnitPtr& source) {
  // Checked before the copy is made, as a null source must not be dereferenced. Insert then checks
  // the copy again.
  CheckInsertion(index, Size(), source);
  Construction::InMemoryUnitFactory factory;
  Insert(index, Util::CopyUnit(*source, factory));
}

void ArrayValueHolder::RemoveAt(uint64_t index) {
  CheckOutOfRange(index, Size());
  // The removed unit is destroyed here. The others move down one index but keep their addresses,
  // since only pointers shift.
  elements_.erase(elements_.begin() + static_cast<ptrdiff_t>(index));
}

void ArrayValueHolder::RemoveLast() {
  if (!IsEmpty())
    elements_.pop_back();
}

void ArrayValueHolder::RemoveFirst() {
  // Without this test, RemoveAt would throw on an empty array.
  if (!IsEmpty())
    RemoveAt(0);
}

} // namespace Por
