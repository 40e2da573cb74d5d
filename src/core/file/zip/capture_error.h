#pragma once

#include <cxxabi.h>

#include <new>

#include "core/include/file/error.h"

namespace FileZ {

// The error that `step` returns or throws. Writing an archive runs code of its owner, an output or a callback, partly
// on threads that have no one to catch for them; and whatever was thrown, bytes may have been lost.
template <typename Step>
Common::Error CaptureError(LineTag tag, Step step) {
  try {
    return step();
  } catch (const Common::Error& error) {
    return error.Failed() ? error : FileSystem::MakeError(FileSystem::Errors::WriteFailed, tag);
  } catch (const std::bad_alloc&) {
    return FileSystem::MakeError(FileSystem::Errors::OutOfMemory, tag);
  } catch (const abi::__forced_unwind&) {
    throw; // The thread is being cancelled, and stopping that would abort the process.
  } catch (...) {
    return FileSystem::MakeError(FileSystem::Errors::WriteFailed, tag);
  }
}

} // namespace FileZ
