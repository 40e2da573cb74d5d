#pragma once

// The payloads of the chunks of a backup, and the requests that carry the extra value to and from a medium.

#include <cstddef>
#include <cstdint>

#include "core/include/file/backup.h"

// Data moves in pieces of at most this size.
inline constexpr size_t ChunkBlockSize = 16384;

// No file system of ours has such items. They are backed up and restored as files.
inline constexpr ItemType FileLikeType{6};

// Milliseconds since 1970-01-01 UTC, 0 when not known.
struct ItemTimes {
  int64_t modification = 0;
  int64_t creation = 0;
};
static_assert(sizeof(ItemTimes) == 16);

// DeviceNumbers follow for a device. For a symbolic link, the length of the target in UTF-16 units follows as 16
// bits, then the target with a terminator that the length does not count.
struct ItemHeader {
  uint32_t size = 0; // With what follows.
  ItemType type = ItemType::File;
  uint32_t uid = i_dir::iterator::Unknown;
  uint32_t gid = i_dir::iterator::Unknown;
  uint32_t mode = i_dir::iterator::Unknown;
};
static_assert(sizeof(ItemHeader) == 20);

struct DeviceNumbers {
  uint32_t deviceMajor = 0;
  uint32_t deviceMinor = 0;
};
static_assert(sizeof(DeviceNumbers) == 8);

// That of a link with the longest target.
inline constexpr size_t MaxItemHeaderSize = sizeof(ItemHeader) + sizeof(uint16_t) + (UINT16_MAX + 1) * sizeof(char16_t);

// Begins each extended attribute. The name and the value follow.
struct [[gnu::packed]] ExtendedAttributeHead {
  uint16_t nameSize = 0; // With its terminator.
  uint64_t valueSize = 0;
};
static_assert(sizeof(ExtendedAttributeHead) == 10);

// Begins each stream of a Windows backup. The name and the data follow.
struct [[gnu::packed]] WindowsStreamHeader {
  static constexpr uint32_t Data = 1;
  static constexpr uint32_t SparseBlock = 9; // Its data begins with the block's 64-bit offset in the file.

  uint32_t id = 0;
  uint32_t attributes = 0;
  int64_t size = 0;
  uint32_t nameSize = 0;
};
static_assert(sizeof(WindowsStreamHeader) == 20);

struct ItemExtraValueRequest {
  IoctlRequest head; // GetItemExtraValue or SetItemExtraValue.
  const char16_t* name = nullptr;
  uint32_t value = 0;
};

struct SetFileExtraValueRequest {
  IoctlRequest head{IoctlCode::SetFileExtraValue};
  uint64_t value = 0;
};
