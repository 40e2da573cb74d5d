#pragma once

#include <new>

#include "core/common/file_object.h"
#include "core/include/file/error.h"

namespace FileSystem {

// Keeps the allocator's exception from crossing a file interface: the result is then null, false or empty, and
// `object` holds Errors::OutOfMemory.
template <typename Call>
auto CatchOutOfMemory(const file_object& object, LineTag tag, Call call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    object.StoreError(MakeError(Errors::OutOfMemory, tag));
    return {};
  }
}

} // namespace FileSystem
