/*
 * Applies a name to a path segment by segment, purely on the text: "/usr/lib" with "../bin/./x"
 * becomes "/usr/bin/x", and an absolute name replaces the path.
 */
#include "core/common/unix/normalize_path.h"

#include <algorithm>
#include <string_view>

namespace Common {

void NormalizePath(std::string& path, const char* name) {
  std::string_view rest(name);
  if (rest.starts_with('/'))
    path.assign(1, '/');

  while (!rest.empty()) {
    const std::string_view segment = rest.substr(0, rest.find('/'));
    rest.remove_prefix(std::min(segment.size() + 1, rest.size()));
    if (segment == "..") {
      const size_t slash = path.rfind('/');
      // Keeps the root slash, so ".." at "/" stays there; a relative path without a slash becomes
      // empty.
      path.resize(slash == std::string::npos ? 0 : std::max<size_t>(slash, 1));
    } else if (!segment.empty() && segment != ".") {
      if (!path.empty() && path != "/")
        path += '/';
      path += segment;
    }
  }
}

} // namespace Common
