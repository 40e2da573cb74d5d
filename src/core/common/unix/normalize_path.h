#pragma once

#include <string>

namespace Common {

// Resolves `name` against the directory in `path`, by text alone: "." and empty segments are dropped, ".."
// removes a segment and stops at the root, and an absolute name starts over.
void NormalizePath(std::string& path, const char* name);

} // namespace Common
