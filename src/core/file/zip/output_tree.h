#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/file/zip/compression_level.h"
#include "core/include/file/file.h"

// An item to create in an archive. Times are in milliseconds since 1970-01-01 UTC, and 0 when not known.
struct ZippedItemInfo {
  std::u16string name;     // With '/' between its parts. One leading '/' is dropped.
  uint32_t attributes = 0; // DOS attributes. Not used for a directory.
  int64_t creationTime = 0;
  int64_t modificationTime = 0;
  int64_t accessTime = 0;
};

namespace FileZ {

// A directory of an archive that is being written. The order of the operations is fixed.
//
// Entries are written one after the other: create a file, write to it and flush it, and only then create the next
// item. A call out of this order is reported and writes nothing. The objects of a tree may be destroyed in any order.
//
// On directories and entry files alike, each operation replaces the held error with its own outcome. An item whose
// name does not fit is refused and harms nothing. Once a byte of the archive is lost, however, every later operation
// fails with that error. Data is written in the background, so the loss may show only in the entry's Flush.
class ZippedODirectory : public file_object {
public:
  // Null when the item's header was not written. This directory's own name goes in front of the item's without a
  // separator, so the name of a directory should end in '/'.
  [[nodiscard]] virtual std::unique_ptr<ZippedODirectory> CreateDir(const ZippedItemInfo& item) = 0;
  [[nodiscard]] virtual std::unique_ptr<o_file> CreateFile(const ZippedItemInfo& item) = 0;

  // Only for the root. Ends the archive and flushes the output; no error afterwards means that the archive is whole.
  // The output of a failed archive is not flushed, and the caller should not flush it either: that is what gives a
  // multi-volume archive its final name.
  virtual void Flush() = 0;
};

// The root of a new archive, or null and the reason in `error`. The output must outlive every object of the tree,
// and is also written from another thread until the root is flushed. The comment is stored as given. Names are stored
// in the code page, or when that is null, in the one that the host names for its language.
std::unique_ptr<ZippedODirectory> CreateZippedODirectory(o_file* output, uint32_t level, const char* comment,
                                                         const char* codePage, Common::Error* error = nullptr);

} // namespace FileZ
