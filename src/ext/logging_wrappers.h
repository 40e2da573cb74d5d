#pragma once

// The host's logging library as C++ code wants to call it.

#include <memory>
#include <string>

#include "core/common/source_file.h"
#include "ext/logging.h"

namespace Logging {

// Copies a text that the library handed out and gives it back. Null counts as empty.
inline std::string TakeLibraryText(char* text) {
  const std::unique_ptr<char, decltype(&Logging_Free)> owned(text, Logging_Free);
  return owned ? owned.get() : "";
}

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
