#pragma once

#include <cstdint>

namespace Por::Util::Detail {

// -1, 0 or 1. Values that have no order give 1.
template <typename T>
int32_t ThreeWay(const T& left, const T& right) {
  const auto order = left <=> right;
  return order < 0 ? -1 : order == 0 ? 0 : 1;
}

} // namespace Por::Util::Detail
