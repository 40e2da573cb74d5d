#pragma once

// The host's logging library as C++ code wants to call it.

#include <memory>

#include "core/common/source_file.h"
#include "ext/logging.h"

namespace Logging {

struct LibraryTextDeleter {
  void operator()(char* text) const noexcept { Logging_Free(text); }
};

// A text that the library handed out.
using LibraryText = std::unique_ptr<char, LibraryTextDeleter>;

[[gnu::format(printf, 4, 5)]] inline void LogWithTag(const char* channel, int32_t level, uint64_t tag,
                                                     const char* format, ...) {
  constexpr Common::SourceFile Source{"ext/include/logging/log"};
  if (!Source.Check(format != nullptr, "format", 251))
    return;
  va_list arguments;
  va_start(arguments, format);
  Logging_LogWithTag(channel, level, format, arguments, tag);
  va_end(arguments);
}

} // namespace Logging
