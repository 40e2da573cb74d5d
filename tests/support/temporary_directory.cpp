/*
 * Creates scratch directories that last as long as their object, and reads, writes and lists files
 * whole. Failures to create, open or write surface as exceptions, while those of the cleanup are
 * dropped.
 */
#include "tests/support/temporary_directory.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace Testing {

TemporaryDirectory::TemporaryDirectory() {
  std::string name = std::filesystem::temp_directory_path() / "logaddons-test-XXXXXX";
  // Overwrites the X's in place, so name holds the real path afterwards.
  if (!mkdtemp(name.data()))
    throw std::system_error(errno, std::generic_category(), name);
  // Resolves symbolic links, so the path compares equal to other resolved ones.
  path_ = std::filesystem::canonical(name);
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::filesystem::path& path) {
  const std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::system_error(errno, std::generic_category(), path);
  std::ostringstream content;
  content << file.rdbuf();
  return std::move(content).str();
}

void WriteFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream file(path, std::ios::binary);
  // Flushing here brings out write errors that the stream's destructor would swallow.
  if (!(file << content).flush())
    throw std::system_error(errno, std::generic_category(), path);
}

std::vector<std::string> ListDirectory(const std::filesystem::path& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename());
  // The iterator's order is unspecified.
  std::ranges::sort(names);
  return names;
}

} // namespace Testing
