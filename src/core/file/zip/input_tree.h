#pragma once

#include <cstdint>
#include <memory>

#include "core/include/file/dir.h"
#include "core/include/file/ioctl.h"

namespace FileZ {

// The root of an archive as a read-only tree, or null and the reason in `error`. The archive is a plain file or the
// reader of a split one, may hold any bytes, and lives as long as any object of the tree. Names that are not flagged
// as UTF-8 are in the code page, or when that is null, in the one that the host names for its language. In a name
// flagged as UTF-8, each byte that does not decode is the file-name conversion's escape of it, so a name comes to a
// disk as the bytes that the archive holds. A record whose name ends in '/' is a directory.
//
// Each object of the tree may be used on a thread of its own. They depart from other directories in this:
// - A name that is not there gives null without an error. A directory is there only if it has an entry of its own;
//   the items below it open by their paths all the same.
// - "." and ".." are resolved by text, in the archive's names too, and never lead out of the tree.
// - Names with a '?' are not listed, the root's path is empty, and OpenParentDir does not advance its path.
// - An entry that cannot be read gives a file that holds the reason: Errors::NotSupported for encryption or an
//   unknown method, Errors::Corrupted for damage. The read that reaches an entry's end checks its size and CRC, so
//   what came before is to be trusted only once that has succeeded.
// - A name that two records give is damage, unless both are directories: that item is listed and fails as damaged
//   entries do. A file whose name leads to the root fails the whole tree, as one without a name does.
std::unique_ptr<si_dir> OpenZippedDirectory(std::unique_ptr<ri_file> archive, const char* codePage,
                                            Common::Error& error);

// What an iterator answers, in place of ItemType::Directory, for the root and for a directory right below it.
inline constexpr ItemType ZippedRootType{138};
inline constexpr ItemType ZippedTopDirectoryType{131};

// To a file, an iterator or a directory other than the root.
struct ZippedItemInfoRequest {
  IoctlRequest head{IoctlCode::GetZippedItemInfo};
  uint64_t info = 0; // Out: the index of the item's stream, and in the high half its CRC, which a directory omits.
};

// To the root: opens a file at the top of the archive, or fails with Errors::NotFound.
struct OpenZippedRootFileRequest {
  IoctlRequest head{IoctlCode::OpenZippedRootFile};
  uint32_t partNumber = 0; // Of the archive. OpenZippedDirectory numbers its one archive 0.
  const char16_t* name = nullptr;
  uint64_t nameLength = 0;
  uint64_t unused[2] = {};
  std::unique_ptr<si_file> file{}; // Replaced on success.
};

} // namespace FileZ
