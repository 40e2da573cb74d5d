#pragma once

// What the holders do alike with their vectors of owning pointers.

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "enterprise/common/por/name.h"

namespace Por::Detail {

// Goes by position, so a processor that adds or removes items cannot lead it into freed memory.
template <typename Items, typename Processor>
void ProcessItems(const Items& items, Processor& processor) {
  for (size_t index = 0; index < items.size(); ++index) {
    if (processor.Process(*items[index]))
      return;
  }
}

// In items sorted by name, the first whose name is not before `name`.
template <typename Items>
auto LowerBoundByName(Items& items, const Name& name) {
  return std::partition_point(items.begin(), items.end(), [&](const auto& item) { return item->name() < name; });
}

// Destroys all but a few of the items, a batch at a time.
//
// glibc leaves small freed blocks unmerged until a large one is asked for. After a whole log answer that means
// millions of cache misses, which cost as much as building it. Asking after each batch has them merged while they
// are still in the cache. Any other allocator loses next to nothing.
template <typename Items>
void DestroyInBatches(Items& items) noexcept {
  constexpr size_t BatchSize = 32;
  constexpr size_t LargeBlock = 4096;
  while (items.size() > BatchSize) {
    items.erase(items.end() - BatchSize, items.end());
    void* volatile block = std::malloc(LargeBlock); // Volatile, or the pair of calls is optimized away.
    std::free(block);
  }
}

} // namespace Por::Detail
