#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/file/zip/output_tree.h"
#include "core/include/file/dir.h"

namespace Logging {

// A ZIP archive that is built in the temporary directory and then read back whole. No other user can read it at
// any moment, and nothing of it outlasts the object. Every failure is thrown as a Common::Error, so bytes that
// come back are a complete archive.
class TemporaryArchive : Common::NonCopyable {
public:
  TemporaryArchive();

  // Ends the entry before it, and gives the reason when the archive makes no new one. A name that it refuses harms
  // nothing else; a loss of the archive's bytes, whenever it happens, is thrown by CloseAndReadBack at the latest.
  [[nodiscard]] Common::Error BeginEntry(const std::u16string& name);

  // Appends to the current entry.
  void Write(const void* data, size_t size);

  // Only once.
  std::vector<uint8_t> CloseAndReadBack();

private:
  // A new directory that only its owner may enter. It goes with the one file that it is for.
  class PrivateDirectory : Common::NonCopyable {
  public:
    explicit PrivateDirectory(const std::u16string& fileName);
    ~PrivateDirectory();

    rio_dir& Parent() const { return *parent_; }
    const char16_t* FilePath() const { return filePath_.c_str(); }

  private:
    const std::u16string name_;
    const std::u16string filePath_; // From the parent.
    const std::unique_ptr<rio_dir> parent_;
  };

  void EndEntry();

  // Each writes into the one before it, and so is destroyed first.
  PrivateDirectory directory_;
  std::unique_ptr<o_file> writer_;
  std::unique_ptr<FileZ::ZippedODirectory> root_;
  std::unique_ptr<o_file> entry_;
};

} // namespace Logging
