#include "core/file/unix/posix_iterators.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string_view>
#include <utility>

#include "core/file/out_of_memory.h"
#include "core/file/unix/identifier.h"
#include "core/file/unix/name_conversion.h"
#include "core/file/unix/posix_error.h"
#include "core/file/unix/posix_item_types.h"
#include "core/file/unix/posix_times.h"

using namespace FileSystem;

namespace {

constexpr Common::SourceFile Source{"core/file/unix/posix_iterators"};

// The unit of st_blocks, whatever the file system's block size.
constexpr uint64_t StatBlockSize = 512;

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

std::string LastNameOf(const std::string& path) {
  // "/tmp/a" gives "a". Without a slash, npos + 1 is 0 and the whole path is the name; the root
  // leaves nothing, hence the fallback.
  const std::string name = path.substr(path.rfind('/') + 1);
  return name.empty() ? "/" : name;
}

} // namespace

file_identifier* posix_dir::stat_iterator::GetIdentifier() const {
  const char* nativeName = GetNativeName();
  if (!nativeName)
    return nullptr;
  return CatchOutOfMemory(*this, Source.Tag("GetIdentifier", 52),
                          [&] { return new the_identifier(FileName(), nativeName); });
}

const char16_t* posix_dir::stat_iterator::FileName() const {
  const char* nativeName = GetNativeName();
  // Converted once per item, an empty name meaning not yet. The pointer returned leads into
  // known_, so it does not outlast a move to the next item.
  if (nativeName && known_.name.empty())
    known_.name = CatchOutOfMemory(*this, Source.Tag("FileName", 63), [&] { return FromNativeName(nativeName); });
  return known_.name.c_str();
}

uint64_t posix_dir::stat_iterator::Size() const {
  const auto* status = ReadStatus();
  return status ? static_cast<uint64_t>(status->st_size) : 0;
}

uint64_t posix_dir::stat_iterator::SizeOnDisk() const {
  AcquireAllocatedSize();
  // Asked only after the call above, which may itself have stored an error.
  return Failed() ? 0 : known_.allocatedSize.value_or(0);
}

ItemType posix_dir::stat_iterator::FileType() const {
  const auto* status = ReadStatus();
  // Mode 0 is in no table entry, so an unreadable status and an unknown type both come out as
  // File.
  return ItemTypeOf(status ? status->st_mode : 0).value_or(ItemType::File);
}

int64_t posix_dir::stat_iterator::ModificationTime() const {
  const auto* status = ReadStatus();
  return status ? ToMilliseconds(status->st_mtim) : 0;
}

int64_t posix_dir::stat_iterator::ChangeTime() const {
  const auto* status = ReadStatus();
  return status ? ToMilliseconds(status->st_ctim) : 0;
}

int64_t posix_dir::stat_iterator::AccessTime() const {
  const auto* status = ReadStatus();
  return status ? ToMilliseconds(status->st_atim) : 0;
}

uint32_t posix_dir::stat_iterator::UnixMode() const {
  const auto* status = ReadStatus();
  return status ? status->st_mode : Unknown;
}

bool posix_dir::stat_iterator::IsHidden() const {
  const char* nativeName = GetNativeName();
  // An item that cannot be examined counts as hidden.
  return Failed() || !nativeName || nativeName[0] == '.';
}

uint32_t posix_dir::stat_iterator::UnixOwner() const {
  const auto* status = ReadStatus();
  return status ? status->st_uid : Unknown;
}

uint32_t posix_dir::stat_iterator::UnixGroup() const {
  const auto* status = ReadStatus();
  return status ? status->st_gid : Unknown;
}

uint32_t posix_dir::stat_iterator::LinkCount() const {
  const auto* status = ReadStatus();
  return status ? static_cast<uint32_t>(status->st_nlink) : 1;
}

uint32_t posix_dir::stat_iterator::DeviceMajor() const {
  const auto* status = ReadStatus();
  // st_rdev is the device that a device node stands for, not the one that the node is stored on.
  return status ? major(status->st_rdev) : 0;
}

uint32_t posix_dir::stat_iterator::DeviceMinor() const {
  const auto* status = ReadStatus();
  return status ? minor(status->st_rdev) : 0;
}

uint64_t posix_dir::stat_iterator::InodeNumber() const {
  const auto* status = ReadStatus();
  return status ? status->st_ino : 0;
}

const char16_t* posix_dir::stat_iterator::SymLinkTarget() const {
  const auto* status = ReadStatus();
  if (!status || !S_ISLNK(status->st_mode))
    return nullptr;
  // Marked before the attempt, so a failure is not retried for the same status. DoStat clears the
  // mark: the walker thus reads the link at each call, the self iterator only once.
  if (std::exchange(known_.linkRead, true))
    return known_.linkTarget.c_str();

  // readlink writes no terminating null. The zeroed buffer and the byte held back supply it.
  char bytes[PATH_MAX] = {};
  // With an empty name, readlinkat reads the link that the descriptor itself holds, even if its
  // path now leads elsewhere.
  const ssize_t length = known_.linkDescriptor != -1 ? readlinkat(known_.linkDescriptor, "", bytes, sizeof bytes - 1)
                                                     : readlink(known_.linkPath.c_str(), bytes, sizeof bytes - 1);
  if (length < 1)
    return nullptr;
  return CatchOutOfMemory(*this, Source.Tag("SymLinkTarget", 171), [&] {
    // An unchanged target stays where it is, for whoever holds the earlier answer.
    if (std::u16string target = FromNativeName(bytes); target != known_.linkTarget)
      known_.linkTarget = std::move(target);
    return known_.linkTarget.c_str();
  });
}

void posix_dir::stat_iterator::AcquireAllocatedSize() const {
  if (known_.allocatedSize)
    return;
  if (const auto* status = ReadStatus())
    known_.allocatedSize = static_cast<uint64_t>(status->st_blocks) * StatBlockSize;
}

void posix_dir::stat_iterator::DoStat(const std::string& path, const ItemHandle* handle) const {
  // Cleared first, so that a failure cannot leave an earlier status to be taken for the new one.
  known_.status.reset();
  struct stat status;
  // For a handle that did not open, errno must still be that of the attempt, so the self iterator
  // calls this directly after making its handle.
  if (handle ? !handle->IsOpen() : lstat(path.c_str(), &status) != 0)
    return StoreError(MakePosixError(Errors::ReadFailed, Source.Tag("DoStat", 194), path.c_str()));
  if (handle)
    status = handle->Status();
  if (S_ISLNK(status.st_mode)) {
    known_.linkPath = path;
    known_.linkDescriptor = handle ? handle->Descriptor() : -1;
    known_.linkRead = false;
  }
  // Set last: if copying the path runs out of memory, the status stays empty.
  known_.status = status;
}

const struct stat* posix_dir::stat_iterator::ReadStatus() const {
  if (Failed())
    return nullptr;
  // The pointer leads into known_, and the next reading overwrites what it points to. Use it
  // before asking the iterator anything else.
  return CatchOutOfMemory(*this, Source.Tag("StatFile", 207), [&] {
    StatFile();
    return !Failed() && known_.status ? &*known_.status : nullptr;
  });
}

posix_dir::iterator::iterator(const char* path, DirStream stream)
    : path_(WithTrailingSlash(path)), stream_(std::move(stream)) {
  // Moves to the first item at once, so an empty directory holds Errors::EndOfData from the start.
  Next();
}

void posix_dir::iterator::Next() {
  if (Failed())
    return;
  // Otherwise FileName and SizeOnDisk would go on answering for the previous item.
  ForgetItem();
  do {
    // readdir returns null both at the end and on failure, and sets errno only for the latter.
    errno = 0;
    entry_ = readdir(stream_.get());
  } while (entry_ && IsDotEntry(entry_->d_name));
  if (!entry_)
    StoreError(MakePosixError(Errors::EndOfData, Source.Tag("Next", 243), path_.c_str()));
}

ItemType posix_dir::iterator::FileType() const {
  if (!Failed() && entry_ && !HasStatus()) {
    // Some file systems leave d_type as DT_UNKNOWN, which matches no table entry; the status has
    // to tell the type then.
    if (const std::optional<ItemType> type = ItemTypeOf(DTTOIF(entry_->d_type)))
      return *type;
  }
  return stat_iterator::FileType();
}

void posix_dir::iterator::StatFile() const {
  // Past the end entry_ is null, so the check must come before its name is used.
  if (CheckEntry(Source.Tag("StatFile", 271)))
    DoStat(path_ + entry_->d_name);
}

void posix_dir::iterator::AcquireAllocatedSize() const {
  if (CheckEntry(Source.Tag("AcquireAllocatedSize", 284)))
    stat_iterator::AcquireAllocatedSize();
}

bool posix_dir::iterator::CheckEntry(LineTag tag) const {
  if (!entry_)
    StoreError(MakeError(Errors::ReadFailed, tag));
  return !Failed();
}

posix_dir::self_iterator::self_iterator(const std::string& path) : name_(LastNameOf(path)), handle_(path) {
  DoStat(path, &handle_);
}

void posix_dir::self_iterator::Next() { StoreError(MakeError(Errors::NotSupported, Source.Tag("Next", 322))); }

void posix_dir::self_iterator::StatFile() const {
  // Nothing is read again, which keeps the answers those of the time of construction. The status
  // is missing only if DoStat failed there.
  if (!HasStatus())
    StoreError(MakeError(Errors::NotSupported, Source.Tag("StatFile", 331)));
}
