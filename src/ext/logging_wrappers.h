#pragma once

// The host's logging library as C++ code wants to call it.

#include <memory>
#include <string>

#include "core/common/host_call.h"
#include "core/common/source_file.h"
#include "ext/logging.h"

namespace Logging {

// Copies a text that the library handed out and gives it back. Null counts as empty. The giving back may come while
// an exception passes, so it is a closed call.
inline std::string TakeLibraryText(char* text) {
  const auto giveBack = [](char* owned) { Common::HostCall::Close([owned] { Logging_Free(owned); }); };
  const std::unique_ptr<char, decltype(giveBack)> owned(text, giveBack);
  return owned ? owned.get() : "";
}

// Calls the library for a text that it hands out through `call`'s argument, and takes the text into `text`, also when
// the call throws once it has handed one out. Gives the call's own result.
template <typename Call>
int CallForText(std::string& text, Call call) {
  char* handedOut = nullptr;
  const int result = Common::HostCall::Open([&] { return call(&handedOut); }, [&] { TakeLibraryText(handedOut); });
  text = TakeLibraryText(handedOut);
  return result;
}

[[gnu::format(printf, 4, 5)]] inline void LogWithTag(const char* channel, int32_t level, uint64_t tag,
                                                     const char* format, ...) {
  constexpr Common::SourceFile Source{"ext/include/logging/log"};
  if (!Source.Check(format != nullptr, "format", 251))
    return;
  // A record that the library cannot take is lost, as a trace is.
  va_list arguments;
  va_start(arguments, format);
  Common::HostCall::Close([&] { Logging_LogWithTag(channel, level, format, arguments, tag); });
  va_end(arguments);
}

} // namespace Logging
