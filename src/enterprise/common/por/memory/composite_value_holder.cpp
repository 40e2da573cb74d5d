/*
 * Looks up, walks and changes the properties of a composite, which sit in a vector sorted by name
 * with no name twice. Set keeps that order, and Find, Remove and Set itself rely on it for their
 * binary searches. The overloads for the three layers share templates and differ only in the type
 * that the processor gets. Iterators work through a separate state that points back into the
 * holder.
 */
#include "enterprise/common/por/memory/composite_value_holder.h"

#include <memory>
#include <utility>

#include "enterprise/common/por/memory/null_check.h"
#include "enterprise/common/por/memory/owned_items.h"

namespace Por {
namespace {

using Properties = Detail::SmallVector<Construction::PropertyPtr>;

constexpr Common::SourceFile Source{"enterprise/common/por/composite_value_holder"};

// Spares the usual record the first three reallocations.
constexpr size_t FirstCapacity = 8;

// The lower bound may be a later name, hence the comparison: among "a" and "c", a search for "b"
// stops at "c" and gives the end.
Properties::const_iterator FindByName(const Properties& properties, const Name& name) {
  const auto place = Detail::LowerBoundByName(properties, name);
  return place != properties.end() && (*place)->name() == name ? place : properties.end();
}

// The result tells whether the name exists. What the processor returns is ignored, as there is no
// further item to stop before.
template <typename Property>
bool ProcessByName(const Properties& properties, const Name& name, ItemProcessor<Property>& processor) {
  const auto found = FindByName(properties, name);
  if (found == properties.end())
    return false;
  processor.Process(**found);
  return true;
}

} // namespace

// Points to the holder's own vector, so the holder must outlive its iterators.
struct CompositeValueHolder::IteratorState {
  template <typename Property>
  static PropertyIterator<Property> Start(const Properties& properties) {
    return {std::make_shared<IteratorState>(IteratorState{0, &properties}), Current<Property>, Next, IsValid};
  }

  static IteratorState& Of(void* state) { return *static_cast<IteratorState*>(state); }

  // Reads the size anew each time. At index 3 of 4, a removal makes the iterator invalid, and
  // setting a new name makes it valid again.
  static bool IsValid(void* state) { return Of(state).index < Of(state).properties->size(); }

  static void Next(void* state) {
    if (IsValid(state))
      ++Of(state).index;
  }

  template <typename Property>
  static Property& Current(void* state) {
    if (!IsValid(state))
      throw ModuleError(Errors::IndexOutOfRange, IndexOutOfRangeKey, Source.Tag("Current", 48));
    return *(*Of(state).properties)[Of(state).index];
  }

  // Changes before this position shift what it refers to: at index 2, removing property 0 brings
  // up the former property 3, and the former 2 is passed over.
  uint64_t index;
  const Properties* properties;
};

// Of 100 properties the batches leave 68, 36 and then 4, which go with the vector.
CompositeValueHolder::~CompositeValueHolder() { Detail::DestroyInBatches(properties_); }

void CompositeValueHolder::ForEach(ItemProcessor<const View::Property>& processor) const {
  Detail::ProcessItems(properties_, processor);
}

void CompositeValueHolder::ForEach(ItemProcessor<Modification::Property>& processor) {
  Detail::ProcessItems(properties_, processor);
}

void CompositeValueHolder::ForEach(ItemProcessor<Construction::Property>& processor) {
  Detail::ProcessItems(properties_, processor);
}

bool CompositeValueHolder::Find(const Name& name, ItemProcessor<const View::Property>& processor) const {
  return ProcessByName(properties_, name, processor);
}

bool CompositeValueHolder::Find(const Name& name, ItemProcessor<Modification::Property>& processor) {
  return ProcessByName(properties_, name, processor);
}

bool CompositeValueHolder::Find(const Name& name, ItemProcessor<Construction::Property>& processor) {
  return ProcessByName(properties_, name, processor);
}

PropertyIterator<const View::Property> CompositeValueHolder::iterator() const {
  return IteratorState::Start<const View::Property>(properties_);
}

PropertyIterator<Construction::Property> CompositeValueHolder::iterator() {
  return IteratorState::Start<Construction::Property>(properties_);
}

void CompositeValueHolder::Set(Construction::PropertyPtr&& property) {
  CheckNotNull(property, Source.Tag("Set", 104));
  // Refers into the property, not the pointer, so it stays valid when the pointer is moved.
  const Name& name = property->name();
  if (properties_.empty() || properties_.back()->name() < name) {
    // Takes effect at most once, since reserve never shrinks: room for 20 made by Reserve stays.
    properties_.reserve(FirstCapacity);
    properties_.push_back(std::move(property));
    return;
  }
  // Cannot be the end, and so may be dereferenced: the last name is not before this one, or the
  // branch above would have returned.
  const auto place = Detail::LowerBoundByName(properties_, name);
  if ((*place)->name() == name)
    *place = std::move(property);
  else
    properties_.insert(place, std::move(property));
}

// An absent name is no error. The name may belong to the very property that is removed, as it is
// not read after the erase begins.
void CompositeValueHolder::Remove(const Name& name) {
  const auto found = FindByName(properties_, name);
  if (found != properties_.end())
    properties_.erase(found);
}

} // namespace Por
