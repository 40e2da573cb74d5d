/*
 * Tells whether a tracer is attached by reading the process's own status from procfs, where a
 * nonzero number after the label is the tracer's process id.
 */
#include "core/common/unix/debugger.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "core/common/unix/safe_close.h"

namespace Common {

bool IsDebuggerAttached() {
  constexpr char Label[] = "TracerPid:";
  char status[1024 + 1] = {};
  const Descriptor file(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  // One byte is held back so that the zeroed buffer stays terminated for strstr.
  if (!file.IsOpen() || ::read(file.Get(), status, sizeof status - 1) <= 0)
    return false;
  const char* label = std::strstr(status, Label);
  return label && std::strtol(label + std::strlen(Label), nullptr, 10) != 0;
}

} // namespace Common
