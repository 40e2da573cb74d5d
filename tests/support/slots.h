#pragma once

#include <cstddef>
#include <vector>

#include "core/common/bytes.h"

namespace Testing {

// The place of a virtual operation in the table of the class that declares it. A virtual destructor takes two.
// For an overloaded name, give the signature: SlotOf<void(int)>(&Class::Name).
template <typename Signature, typename Class>
size_t SlotOf(Signature Class::*operation) {
  // A pointer to a virtual member begins with its offset in the table, plus one.
  return (Common::LoadUnaligned<size_t>(&operation) - 1) / sizeof(void*);
}

template <typename... Operations>
std::vector<size_t> Slots(Operations... operations) {
  return {SlotOf(operations)...};
}

} // namespace Testing
