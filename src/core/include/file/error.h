#pragma once

#include "core/common/error.h"
#include "core/include/file/error_codes.h"

namespace FileSystem {

// The localized text that belongs to one of FileSystem::Errors, or null. Leaves errno as it was.
const char16_t* MessageOf(uint32_t code);

// One of FileSystem::Errors with its own text, and without parameters or a cause.
Common::Error MakeError(uint32_t code, LineTag tag);

} // namespace FileSystem
