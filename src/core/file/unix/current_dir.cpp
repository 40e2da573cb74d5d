/*
 * Reads the working directory once, into a static that is initialized thread-safely, and opens
 * each returned directory on that path, whatever chdir does later.
 */
#include "core/file/unix/current_dir.h"

#include <unistd.h>

#include <array>
#include <climits>

#include "core/file/unix/posix_dir.h"

namespace {

using PathBuffer = std::array<char, PATH_MAX>;

PathBuffer ReadWorkingDirectory() {
  PathBuffer path{};
  return getcwd(path.data(), path.size()) ? path : PathBuffer{'/'};
}

} // namespace

std::unique_ptr<rio_dir> OpenCurrentDir() {
  static const PathBuffer path = ReadWorkingDirectory();
  return std::make_unique<posix_dir>(path.data());
}
