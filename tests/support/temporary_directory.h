#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/non_copyable.h"

namespace Testing {

// A new directory that is removed with all it holds.
class TemporaryDirectory : Common::NonCopyable {
public:
  TemporaryDirectory();
  ~TemporaryDirectory();

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
  std::filesystem::path path_;
};

// Both throw when they fail.
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view content);

// The names in a directory, sorted.
std::vector<std::string> ListDirectory(const std::filesystem::path& path);

} // namespace Testing
