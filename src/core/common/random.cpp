#include "core/common/random.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <span>

#include "core/common/source_file.h"
#include "core/common/unix/safe_close.h"

namespace Common {
namespace {

constexpr SourceFile Source{"random"};

void FillFromLibrary(std::span<uint8_t> bytes) {
  static constinit std::atomic<bool> seeded{false};
  if (!seeded.exchange(true))
    std::srand(static_cast<unsigned>(std::time(nullptr)));
  for (uint8_t& byte : bytes)
    byte = static_cast<uint8_t>(std::rand());
}

} // namespace

bool RandomBytes(void* buffer, uint32_t length) {
  static const Descriptor device(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));

  std::span rest(static_cast<uint8_t*>(buffer), length);
  if (!Source.Check(device.IsOpen(), "!\"Can't open random device\"", 201)) {
    FillFromLibrary(rest);
    return true;
  }
  while (!rest.empty()) {
    const ssize_t count = ::read(device.Get(), rest.data(), rest.size());
    if (count > 0) {
      rest = rest.subspan(static_cast<size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      Source.Report("!\"Can't read from random device\"", 191);
      FillFromLibrary(rest);
      break;
    }
  }
  return true;
}

} // namespace Common
