#include "core/file/unix/posix_restore.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <sys/stat.h>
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
#include "core/file/backup/restore_processor.h"
#include "core/file/unix/extended_attributes.h"
#include "core/file/unix/item_handle.h"
#include "core/file/unix/name_conversion.h"
#include "core/file/unix/posix_dir.h"
#include "core/file/unix/posix_error.h"
#include "core/file/unix/posix_file.h"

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
// errno set when one of them is no directory, or cannot be reached.
int OpenDirBelow(const std::string& dirPath, const std::string& names) {
  int dir = open(dirPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (size_t begin = 0; dir != -1 && begin < names.size();) {
    const size_t end = std::min(names.find('/', begin), names.size());
    const Common::Descriptor above(dir);
    dir = openat(above.Get(), names.substr(begin, end - begin).c_str(), O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
    begin = end + 1;
  }
  return dir;
}

// The owner and the mode of a restored file go through its descriptor, not by a name that another may take.
class PosixRestoreChunkProcessor final : private RestoreHelpers::OpenFileChanges,
                                         public RestoreHelpers::CommonRestoreChunkProcessor {
public:
  PosixRestoreChunkProcessor(o_dir& dir, const char16_t* name, const char16_t* dirPath)
      : CommonRestoreChunkProcessor(dir, name, this), dirPath_(ToNativeName(dirPath ? dirPath : u"")),
        name_(ToNativeName(name)) {}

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

  const std::string dirPath_; // Both native.
  const std::string name_;
  std::optional<ExtendedAttribute> capabilities_;
};

Common::Error Restore(o_dir& dir, const char16_t* dirPath, const char16_t* name, const RestoreContext& context) {
  if (!name)
    return MakeError(Errors::OpenFailed, Source.Tag("PosixRestoreFile", 136));
  try {
    const std::string nativeDir = ToNativeName(dirPath ? dirPath : u"");
    const std::string nativeName = ToNativeName(name);
    const std::string below = nativeDir.empty() ? "" : NamesBelow(nativeDir, nativeName);
    const size_t slash = below.rfind('/');
    if (slash == below.npos || !DescriptorPathsWork())
      return PosixRestoreChunkProcessor(dir, name, dirPath).DoRestore(context);
    if (Common::Error refusal = CheckStaysInside(nativeDir, nativeName); refusal.Failed())
      return refusal;

    // A name with directories in it is restored in the last of them, held by a descriptor: a directory that is
    // swapped for a link on the way meanwhile cannot lead the item out.
    const std::string names = below.substr(0, slash);
    const std::string parent = nativeDir + names;
    const Common::Descriptor held(OpenDirBelow(nativeDir, names));
    if (!held.IsOpen()) {
      if (errno == ENOTDIR || errno == ELOOP)
        return PathErrorKind.Make(Errors::OpenFailed, MessageOf(Errors::OpenFailed), Source.Tag("Restore", 158),
                                  (nativeDir + below).c_str());
      return MakePosixError(Errors::OpenFailed, Source.Tag("Restore", 160), parent.c_str());
    }
    // A host that refuses paths under /proc could create no file there: the name, checked above, is used instead.
    if (!HostOpensDescriptorPath(held.Get()))
      return PosixRestoreChunkProcessor(dir, name, dirPath).DoRestore(context);
    posix_dir heldDir(DescriptorPath(held.Get()), FromNativeName((parent + '/').c_str()));
    const std::u16string last = FromNativeName(below.substr(slash + 1).c_str());
    return PosixRestoreChunkProcessor(heldDir, last.c_str(), heldDir.GetDirPath()).DoRestore(context);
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
