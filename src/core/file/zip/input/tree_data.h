#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/common/unix/mutex.h"
#include "core/include/file/file.h"

namespace FileZ {

inline constexpr Common::SourceFile TreeSource{"zip_dir"};

// Where the central record of an item lies. It is read again when the item is looked at.
struct ZippedItem {
  bool synthetic = true; // The root, which has no record.
  bool alias = false;    // A second key of a file at the top.
  uint32_t stream = 0;
  uint64_t recordPosition = 0;
};

// A key is the item's path without a '/' at either end, and without parts that are empty, "." or "..". The root's
// is empty. That of an alias is the file's, AliasSeparator and the part number.
using ZippedItems = std::map<std::u16string, ZippedItem>;
inline constexpr char16_t AliasSeparator = u'?';

// What the objects of one read tree share. The streams and items are complete before the tree is handed out.
struct InputTreeData {
  Common::Mutex mutex;      // Held while a stream is read or the count is changed.
  uint64_t openObjects = 0; // Files and iterators.
  std::vector<std::unique_ptr<ri_file>> streams;
  ZippedItems items{{u"", ZippedItem{}}};
};

} // namespace FileZ
