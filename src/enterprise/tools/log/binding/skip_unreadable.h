#pragma once

#include "core/common/error.h"

namespace Serialization {

// Runs the reading of one element that the other side is free to leave out, or to hold in a form unknown here.
// What was read before a failure stays.
template <typename Read>
void SkipIfUnreadable(Read read) {
  try {
    read();
  } catch (const Common::Error&) { // NOLINT(bugprone-empty-catch)
  }
}

} // namespace Serialization
