#include "core/file/unix/posix_restore.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/unix/normalize_path.h"
#include "core/common/unix/safe_close.h"
#include "core/file/backup/restore_processor.h"
#include "core/file/unix/extended_attributes.h"
#include "core/file/unix/item_handle.h"
#include "core/file/unix/name_conversion.h"
#include "core/file/unix/posix_dir.h"
#include "core/file/unix/posix_error.h"
#include "core/file/unix/posix_file.h"
#include "core/file/unix/posix_item_types.h"
#include "core/file/unix/posix_times.h"

using namespace FileSystem;

namespace {

constexpr Common::SourceFile Source{"core/file/unix/posix_restore"};

constexpr char CapabilitiesName[] = "security.capability";

struct ExtendedAttribute {
  std::string name;
  std::vector<uint8_t> value;

  // These say something about the system that the file came from, and nothing is lost without them.
  bool IsDispensable() const { return name == "security.selinux" || name == "trusted.pfcache"; }
};

// Leaves `attribute` empty at the end of the chunk.
Common::Error ReadExtendedAttribute(i_file& chunk, std::optional<ExtendedAttribute>& attribute) {
  ExtendedAttributeHead head;
  size_t count = 0;
  chunk.Read(&head, sizeof head, &count);
  if (chunk.Failed() || count == 0)
    return chunk.TakeLastError();
  if (count != sizeof head)
    return MakeError(Errors::EndOfData, Source.Tag("ProcessChunk", 43));
  if (head.nameSize > XATTR_NAME_MAX + 1 || head.valueSize > XATTR_SIZE_MAX)
    return MakeError(Errors::Corrupted, Source.Tag("ProcessChunk", 45));

  std::string name(head.nameSize, '\0');
  std::vector<uint8_t> value(head.valueSize);
  chunk.Read(name.data(), name.size());
  if (!value.empty())
    chunk.Read(value.data(), value.size());
  if (chunk.Failed())
    return chunk.TakeLastError();

  if (name.ends_with('\0'))
    name.pop_back();
  if (name.empty() || name.find('\0') != name.npos)
    return MakeError(Errors::Corrupted, Source.Tag("ProcessChunk", 58));
  attribute = {std::move(name), std::move(value)};
  return {};
}

// The directory's path and `name` resolved against it, both by their text alone.
std::pair<std::string, std::string> Resolve(const std::string& dirPath, const std::string& name) {
  std::string inside = "/";
  Common::NormalizePath(inside, dirPath.c_str());
  std::string path = inside;
  Common::NormalizePath(path, name.c_str());
  return {std::move(inside), std::move(path)};
}

// The owner that the system gives what this thread makes: its file-system user, which a host thread that serves
// another may have set apart from its effective one. Asking with an id that no user has changes nothing; a
// sandbox that refuses the question leaves the effective user, which the file-system user follows unless set.
uid_t MakersUser() {
  const long user = syscall(SYS_setfsuid, -1);
  return user == -1 ? geteuid() : static_cast<uid_t>(user);
}

// Names come out of backups, and so do the links that earlier restores have made. Neither may lead this one out
// of its directory.
Common::Error CheckStaysInside(const std::string& dirPath, const std::string& name) {
  auto [inside, path] = Resolve(dirPath, name);
  if (path == inside)
    return {};
  if (!inside.ends_with('/'))
    inside += '/';

  bool stays = path.starts_with(inside);
  for (size_t end = path.find('/', inside.size()); stays && end != path.npos; end = path.find('/', end + 1)) {
    struct stat status;
    stays = lstat(path.substr(0, end).c_str(), &status) != 0 || !S_ISLNK(status.st_mode);
  }
  if (stays)
    return {};
  return PathErrorKind.Make(Errors::OpenFailed, MessageOf(Errors::OpenFailed), Source.Tag("CheckStaysInside", 82),
                            path.c_str());
}

// The names below the directory that an accepted name leads to, by its text alone; empty for the directory itself.
std::string NamesBelow(const std::string& dirPath, const std::string& name) {
  const auto [inside, path] = Resolve(dirPath, name);
  return path.size() > inside.size() ? path.substr(inside.size() + (inside.ends_with('/') ? 0 : 1)) : "";
}

// The directory that `names` lead to, reached from `dirPath` one name at a time without following a link; -1 with
// errno set when one of them cannot be reached, ELOOP for a link. Any other item that is no directory ends the way
// there: that item is held, and `beyond` keeps the names after it. Whatever is swapped in under its name later, a
// path below the held item meets an item that is no directory, and fails as the same path by name fails.
int OpenDirBelow(const std::string& dirPath, const std::string& names, std::string& beyond) {
  beyond.clear();
  int dir = open(dirPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (size_t begin = 0; dir != -1 && begin < names.size();) {
    const size_t end = std::min(names.find('/', begin), names.size());
    const std::string name = names.substr(begin, end - begin);
    const Common::Descriptor above(dir);
    dir = openat(above.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
    if (dir == -1 && errno == ENOTDIR) {
      const int item = openat(above.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      struct stat status {};
      if (item != -1 && fstat(item, &status) == 0 && !S_ISDIR(status.st_mode) && !S_ISLNK(status.st_mode)) {
        beyond = names.substr(std::min(end + 1, names.size()));
        return item;
      }
      if (item != -1)
        Common::SafeClose(item);
      errno = S_ISLNK(status.st_mode) ? ELOOP : ENOTDIR;
    }
    begin = end + 1;
  }
  return dir;
}

// `record` and its causes, with each native path under `reached` named under `shown` instead.
Common::Error NameAsShown(const Common::ErrorRecord* record, std::string_view reached, std::string_view shown) {
  if (!record)
    return {};
  const auto under = [&](const char* path) { return path && std::string_view(path).starts_with(reached); };
  const auto renamed = [&](const char* path) {
    return under(path) ? std::string(shown).append(path + reached.size()) : std::string(path ? path : "");
  };
  // Only records of the path kinds begin their fields with a message.
  const auto message = [&] { return static_cast<const char16_t*>(record->TextField(0)); };
  const Common::Error cause = NameAsShown(record->cause, reached, shown);
  Common::Error error(const_cast<Common::ErrorRecord*>(record));
  const char* path = error.StringParam("path");
  const char* path1 = error.StringParam("path1");
  const char* path2 = error.StringParam("path2");
  if (record->kind == &PathErrorKind && under(path))
    error = PathErrorKind.Make(record->code, message(), record->tag, renamed(path).c_str());
  else if (record->kind == &TwoPathErrorKind && (under(path1) || under(path2)))
    error = TwoPathErrorKind.Make(record->code, message(), record->tag, renamed(path1).c_str(), renamed(path2).c_str());
  else if (cause.Head() == record->cause)
    return error;
  return error.SetCause(cause);
}

// The owner, the mode and the times of a restored item go through a descriptor, not by a name that another may
// take: a file's through the one that writes it, any other item's through one that holds it from the moment that
// it is made.
class PosixRestoreChunkProcessor final : private RestoreHelpers::OpenFileChanges,
                                         private RestoreHelpers::HeldItemChanges,
                                         public RestoreHelpers::CommonRestoreChunkProcessor {
public:
  // `dir` is reached through the native path `reach`, and shown as `dirPath`.
  PosixRestoreChunkProcessor(o_dir& dir, std::string reach, const char16_t* name, const char16_t* dirPath)
      : CommonRestoreChunkProcessor(dir, name, this, this), reach_(std::move(reach)),
        dirPath_(ToNativeName(dirPath ? dirPath : u"")), name_(ToNativeName(name)) {}

  Common::Error ProcessChunk(ChunkKind kind, std::unique_ptr<i_file>& chunk, const RestoreContext& context) override {
    if (dirPath_.empty())
      return MakeError(Errors::ReadFailed, Source.Tag("ProcessChunk", 94));
    Common::Error error = CommonRestoreChunkProcessor::ProcessChunk(kind, chunk, context);
    if (error.Failed() || kind != ChunkKind::ExtendedAttributes || !File())
      return error;
    return RestoreExtendedAttributes(*chunk);
  }

  Common::Error DoRestore(const RestoreContext& context) override {
    Target().StoreError(CheckStaysInside(dirPath_, name_));
    // The system takes a file's capabilities away when its owner is set, which is the last thing to happen.
    if (!CommonRestoreChunkProcessor::DoRestore(context).Failed() && capabilities_)
      Target().StoreError(Set(*capabilities_));
    return Target().LastError();
  }

private:
  posix_file* File() { return dynamic_cast<posix_file*>(Target().File()); }

  bool Reaches(const o_file& file) const override { return dynamic_cast<const posix_base_file*>(&file) != nullptr; }

  Common::Error SetOwner(o_file& file, uint32_t uid, uint32_t gid) const override {
    if (fchown(DescriptorOf(file), uid, gid) == 0)
      return {};
    return MakePosixError(Errors::AccessDenied, Source.Tag("SetUnixOwner", 129), (dirPath_ + name_).c_str());
  }

  Common::Error SetMode(o_file& file, uint32_t mode) const override {
    if (fchmod(DescriptorOf(file), mode) == 0)
      return {};
    return MakePosixError(Errors::AccessDenied, Source.Tag("SetUnixPermissions", 135), (dirPath_ + name_).c_str());
  }

  static int DescriptorOf(o_file& file) { return dynamic_cast<const posix_base_file&>(file).GetDescriptor(); }

  Common::Error Hold(ItemType type, bool made) override {
    const LineTag tag = Source.Tag("Hold", 147);
    const uint32_t code = made ? Errors::CreateFailed : Errors::AlreadyExists;
    const std::string path = dirPath_ + name_;
    held_.emplace(Resolve(reach_, name_).second);
    if (!held_->IsOpen()) {
      Common::Error error = MakePosixError(code, tag, path.c_str());
      held_.reset();
      return error;
    }
    // What another swaps in for a node or link just made has another owner, or other names: a hard link of a file
    // elsewhere. No directory can be such a link, and one that a file system gives an owner of its choosing must
    // still be restored.
    const struct stat& status = held_->Status();
    const bool same = ItemTypeOf(status.st_mode) == type &&
                      (!made || type == ItemType::Directory || (status.st_nlink == 1 && status.st_uid == MakersUser()));
    if (same)
      return {};
    held_.reset();
    return PathErrorKind.Make(code, MessageOf(code), tag, path.c_str());
  }

  bool Holds() const override { return held_.has_value(); }

  Common::Error SetOwner(uint32_t uid, uint32_t gid) const override {
    if (held_->ChangeOwner(uid, gid) == 0)
      return {};
    return MakePosixError(Errors::AccessDenied, Source.Tag("SetUnixOwner", 170), (dirPath_ + name_).c_str());
  }

  // A link has no mode and no times of its own to set, as the directory answers too.
  Common::Error SetMode(uint32_t mode) const override {
    const LineTag tag = Source.Tag("SetUnixPermissions", 176);
    if (S_ISLNK(held_->Status().st_mode))
      return MakeError(Errors::NotSupported, tag);
    if (held_->ChangeMode(mode) == 0)
      return {};
    return MakePosixError(Errors::AccessDenied, tag, (dirPath_ + name_).c_str());
  }

  Common::Error SetTimes(int64_t modification, int64_t access) const override {
    const LineTag tag = Source.Tag("SetTimes", 185);
    if (S_ISLNK(held_->Status().st_mode))
      return MakeError(Errors::NotSupported, tag);
    const SetFileTimesRequest request{.modificationTime = modification, .accessTime = access};
    if (held_->ChangeTimes(SpecifiedTimesOf(request)) == 0)
      return {};
    return MakeError(Errors::WriteFailed, tag);
  }

  Common::Error Set(const ExtendedAttribute& attribute) {
    return SetXattr(File()->GetDescriptor(), dirPath_ + name_, attribute.name, attribute.value);
  }

  Common::Error RestoreExtendedAttributes(i_file& chunk) {
    for (;;) {
      std::optional<ExtendedAttribute> attribute;
      if (Common::Error error = ReadExtendedAttribute(chunk, attribute); !attribute)
        return error;
      Common::Error error = Set(*attribute);
      if (error.Failed() && !(error.Code() == Errors::NotSupported && attribute->IsDispensable()))
        return error;
      if (attribute->name == CapabilitiesName)
        capabilities_ = std::move(attribute);
    }
  }

  const std::string reach_; // All three native.
  const std::string dirPath_;
  const std::string name_;
  std::optional<ExtendedAttribute> capabilities_;
  std::optional<ItemHandle> held_;
};

Common::Error Restore(o_dir& dir, const char16_t* dirPath, const char16_t* name, const RestoreContext& context) {
  if (!name)
    return MakeError(Errors::OpenFailed, Source.Tag("PosixRestoreFile", 136));
  try {
    const std::string nativeDir = ToNativeName(dirPath ? dirPath : u"");
    const std::string nativeName = ToNativeName(name);
    const std::string below = nativeDir.empty() ? "" : NamesBelow(nativeDir, nativeName);
    const size_t slash = below.rfind('/');
    const auto byName = [&] {
      const auto* posix = dynamic_cast<const posix_dir*>(&dir);
      return PosixRestoreChunkProcessor(dir, posix ? posix->GetNativePath() : nativeDir, name, dirPath)
          .DoRestore(context);
    };
    if (slash == below.npos || !DescriptorPathsWork())
      return byName();
    if (Common::Error refusal = CheckStaysInside(nativeDir, nativeName); refusal.Failed())
      return refusal;

    // A name with directories in it is restored in the last of them, held by a descriptor: a directory that is
    // swapped for a link on the way meanwhile cannot lead the item out. Errors name the item as the caller does,
    // with the codes that making it by that name would give.
    const std::string names = below.substr(0, slash);
    const std::string parent = nativeDir + names + '/';
    const std::string path = nativeDir + below;
    std::string beyond;
    const Common::Descriptor held(OpenDirBelow(nativeDir, names, beyond));
    if (!held.IsOpen()) {
      if (errno == ELOOP)
        return PathErrorKind.Make(Errors::OpenFailed, MessageOf(Errors::OpenFailed), Source.Tag("Restore", 158),
                                  path.c_str());
      return MakePosixError(Errors::CreateFailed, Source.Tag("Restore", 160), path.c_str());
    }
    // A host that refuses paths under /proc could create no file there: the name, checked above, is used instead.
    if (!HostOpensDescriptorPath(held.Get()))
      return byName();
    const std::string reach = DescriptorPath(held.Get()) + (beyond.empty() ? "" : "/" + beyond);
    posix_dir heldDir(reach, FromNativeName(parent.c_str()));
    const std::u16string last = FromNativeName(below.substr(slash + 1).c_str());
    const Common::Error error =
        PosixRestoreChunkProcessor(heldDir, heldDir.GetNativePath(), last.c_str(), heldDir.GetDirPath())
            .DoRestore(context);
    return NameAsShown(error.Head(), WithTrailingSlash(heldDir.GetNativePath()), parent);
  } catch (const std::bad_alloc&) {
    return MakeError(Errors::OutOfMemory, Source.Tag("PosixRestoreFile", 140));
  }
}

} // namespace

Common::Error PosixRestoreFile(o_dir* dir, const char16_t* dirPath, const char16_t* name,
                               const RestoreContext& context) {
  Common::Error error = Restore(*dir, dirPath, name, context);
  if (!error.Failed() || error.Code() == Errors::RestoreFailed)
    return error;
  return MakeError(Errors::RestoreFailed, Source.Tag("PosixRestoreFile", 151)).SetCause(error);
}
