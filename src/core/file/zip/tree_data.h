#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/common/source_file.h"
#include "core/common/unix/mutex.h"

namespace FileZ {

inline constexpr Common::SourceFile TreeSource{"zip_dir"};

// Where the central record of an item lies. It is read again when the item is looked at.
struct ZippedItem {
  bool synthetic = true;  // The root, which has no record.
  bool alias = false;     // A second key of a file at the top.
  bool directory = false; // Its record's name ends in '/'.
  bool ambiguous = false; // Other records give its key too, and not all of them are directories: none can be read.
  uint32_t stream = 0;
  uint64_t recordPosition = 0;
};

// A key is the item's path without a '/' at either end, and without parts that are empty, "." or "..". The root's
// is empty. That of an alias is the file's, AliasSeparator and the part number.
using ZippedItems = std::map<std::u16string, ZippedItem>;
inline constexpr char16_t AliasSeparator = u'?';

// What the objects of one tree share, whether it is written or read.
struct RootDirInnerDataBase {
  Common::Mutex mutex;
};

} // namespace FileZ
