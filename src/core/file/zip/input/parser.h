#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/file/zip/codepage_converter.h"
#include "core/include/file/file.h"

namespace FileZ::LowLevel {

// Reads the central directory of an archive. An error of the stream is taken from it and returned.
class ZipParser {
public:
  explicit ZipParser(std::shared_ptr<CodepageConverter> converter) : converter_(std::move(converter)) {}
  virtual ~ZipParser() = default;

  // Takes in the record at `position`, where the stream stands, and moves `position` past it.
  virtual Common::Error onCentralDirectoryEntry(ri_file* stream, uint64_t& position) = 0;

  // Finds the directory and passes on each of its records. It must hold just what the end records say.
  Common::Error WalkCentralDirectory(ri_file& stream);

protected:
  // Reads `size` bytes, of which a NUL ends the name.
  Common::Error ReadName(ri_file* stream, size_t size, bool utf8, std::u16string& name, std::string* rawName = nullptr);

  const std::shared_ptr<CodepageConverter> converter_;
};

} // namespace FileZ::LowLevel
