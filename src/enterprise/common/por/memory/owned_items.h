#pragma once

// What the holders do alike with their vectors of owning pointers.

#include <algorithm>
#include <cstddef>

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

} // namespace Por::Detail
