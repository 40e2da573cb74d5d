#include "core/common/unix/safe_close.h"

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/common/unix/debugger.h"

namespace Common {
namespace {

enum class SafeCloseMode { Ignore = 0, Abort = 1, Break = 2 };

SafeCloseMode ReadMode() noexcept {
  const char* value = std::getenv("VELMORA_SAFE_CLOSE");
  if (!value)
    return SafeCloseMode::Abort;
  if (std::strstr(value, "break"))
    return SafeCloseMode::Break;
  return std::strstr(value, "abort") ? SafeCloseMode::Abort : SafeCloseMode::Ignore;
}

const SafeCloseMode Mode = ReadMode();

void React() {
  if (Mode == SafeCloseMode::Break)
    BreakIntoDebugger();
  else if (Mode == SafeCloseMode::Abort)
    std::abort();
}

// By name in the C library itself, past whatever the host has interposed. Two threads may both resolve it.
template <typename Function>
Function* Resolve(std::atomic<Function*>& cache, const char* name) {
  if (Function* known = cache)
    return known;
#ifdef __SANITIZE_THREAD__
  // The sanitizer must see the close, or it takes the next use of the same number for a race.
  if (void* intercepted = dlsym(RTLD_DEFAULT, name))
    return cache = reinterpret_cast<Function*>(intercepted);
#endif
  if (void* library = dlopen("libc.so.6", RTLD_NOW)) {
    if (void* symbol = dlsym(library, name))
      return cache = reinterpret_cast<Function*>(symbol);
    dlclose(library);
  }
  React();
  std::abort();
}

} // namespace

int SafeClose(int fd) {
  static constinit std::atomic<int (*)(int)> function{nullptr};
  const int result = Resolve(function, "close")(fd);
  if (result == -1 && errno == EBADF)
    React();
  return result;
}

int SafeFclose(FILE* stream) {
  static constinit std::atomic<int (*)(FILE*)> function{nullptr};
  const int result = Resolve(function, "fclose")(stream);
  if (result != 0)
    React();
  return result;
}

} // namespace Common
