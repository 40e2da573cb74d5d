#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/file/zip/codepage_converter.h"
#include "core/include/file/file.h"

namespace FileZ::LowLevel {

struct ZipEntryInfo {
  static constexpr uint32_t UnknownAttributes = 0xFFFFFFFF;

  uint32_t disk = 0;        // The volume that holds the local header.
  int64_t headerOffset = 0; // Within that volume.
  int64_t compressedSize = 0;
  int64_t uncompressedSize = 0;
  int64_t creationTime = 0;
  int64_t modificationTime = 0;
  int64_t accessTime = 0;
  uint32_t crc = 0;
  uint32_t attributes = UnknownAttributes;
  std::u16string name{};
  bool directory = false;
};

// Writes the records of one archive: a local header and a data descriptor for each entry in turn, then the central
// directory, then the end records. Someone else writes an entry's data in between, and must be done before the
// descriptor. Not guarded.
//
// A central record repeats its name in UTF-8 in a Unicode path field, unless the name has a surrogate without its
// partner: such a unit has no UTF-8 form, and the name field holds the converter's escape for it.
//
// An error of the output is taken from it and returned. A name or comment that is too long is refused with
// Errors::CreateFailed, and nothing of its record is written.
class ZipFormatter : Common::NonCopyable {
public:
  // Throws what CodepageConverter throws.
  ZipFormatter(uint32_t level, const char* codePage);
  virtual ~ZipFormatter() = default;

  // Fills in the entry's disk and header offset.
  Common::Error WriteLocalHeader(o_file* output, ZipEntryInfo& entry);
  // For the entry whose header was written last, and whose data took `compressedSize` bytes of the output.
  Common::Error WriteDataDescriptor(o_file* output, uint32_t crc, int64_t compressedSize, int64_t uncompressedSize);
  Common::Error WriteCentralDirectory(o_file* output);
  Common::Error WriteEndRecords(o_file* output, const std::string& comment);

  // Whether the output has ever failed, which unlike a refused name leaves the archive beyond repair.
  bool OutputFailed() const { return outputFailed_; }

private:
  struct Place {
    uint32_t disk = 0;
    int64_t offset = 0; // Within that volume.
  };

  Common::Error WriteCentralDirectoryRecord(o_file* output, const ZipEntryInfo& entry);
  uint16_t Flags() const;
  uint16_t MethodOf(const ZipEntryInfo& entry) const;

  // Keeps the next `size` bytes on one volume. That may be a new one, so ask for their place only afterwards.
  Common::Error ReserveOutputSpace(o_file* output, uint64_t size, bool endRecords);
  Common::Error QueryPlace(o_file* output, Place& place);
  Common::Error SendRequest(o_file* output, void* request);
  Common::Error WriteRecord(o_file* output, const std::string& record);
  Common::Error TakeOutputError(o_file* output);

  const uint32_t level_;
  std::vector<ZipEntryInfo> entries_;
  int64_t written_ = 0; // Records and entry data, over all volumes.
  Place directoryPlace_;
  int64_t directorySize_ = 0;
  uint32_t currentVolume_ = 0; // Of the last local header.
  uint32_t entriesOnVolume_ = 0;
  bool outputFailed_ = false;
  const std::shared_ptr<CodepageConverter> converter_;
};

} // namespace FileZ::LowLevel
