#include "core/file/unix/extended_attributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <ctime>

#include "core/common/bytes.h"
#include "core/file/unix/item_handle.h"
#include "core/file/unix/posix_error.h"

using namespace FileSystem;

namespace {

constexpr Common::SourceFile Source{"core/file/unix/extended_attributes"};
constexpr Common::ParameterKind<const char*, const char*> AttributeErrorKind{"path,name,$module"};

Common::Error AttributeError(int errnum, uint32_t defaultCode, const std::string& path, const std::string& name,
                             LineTag tag) {
  const uint32_t code = MapPosixError(errnum, defaultCode);
  return AttributeErrorKind.Make(code, MessageOf(code), tag, path.c_str(), name.c_str()).AddPosixError(errnum);
}

// Tries of a call by name that the name's changes spoil, before the item is given up as unreachable.
constexpr int NameAttempts = 8;

// Whether any change of the item from now on gives it another status-change time. The system stamps a change with
// a clock that stands still for some milliseconds, so a change within the tick of the last one might not; one that
// lies well ahead of the clock (which was set back) differs from any stamp that the clock gives now.
bool ChangesFromNowOnShow(const struct stat& status) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  const timespec& changed = status.st_ctim;
  const bool before = changed.tv_sec < now.tv_sec || (changed.tv_sec == now.tv_sec && changed.tv_nsec < now.tv_nsec);
  return before || changed.tv_sec > now.tv_sec + 1;
}

bool SameChangeTime(const struct stat& left, const struct stat& right) {
  return left.st_ctim.tv_sec == right.st_ctim.tv_sec && left.st_ctim.tv_nsec == right.st_ctim.tv_nsec;
}

// Without /proc, by the name, which must name the held item before the call and after it. A rename of the held
// item changes its status-change time, so that the name's going away and coming back in between is seen too. A
// call that such a change spoils is tried again a few times; then ESTALE.
template <typename Call>
ssize_t ByName(int descriptor, const std::string& path, Call call) {
  for (int attempt = 0; attempt < NameAttempts; ++attempt) {
    struct stat before {};
    if (fstat(descriptor, &before) != 0)
      return -1;
    if (!ChangesFromNowOnShow(before)) {
      // The clock's next tick is at most a few milliseconds away.
      const timespec pause{0, 1'000'000};
      nanosleep(&pause, nullptr);
      continue;
    }
    if (!NamesHeldItem(path, descriptor))
      continue;
    const ssize_t result = call();
    const int errnum = errno;
    struct stat after {};
    if (!NamesHeldItem(path, descriptor) || fstat(descriptor, &after) != 0 || !SameChangeTime(before, after))
      continue;
    errno = errnum;
    return result;
  }
  errno = ESTALE;
  return -1;
}

// A descriptor that holds its item only by its path answers none of the calls on descriptors, and is reached through
// its own path instead, which leads to the held item itself, also when that is a link.
ssize_t ListNames(int descriptor, const std::string& path, char* list, size_t size) {
  if (descriptor == -1)
    return llistxattr(path.c_str(), list, size);
  const ssize_t result = flistxattr(descriptor, list, size);
  if (result != -1 || errno != EBADF)
    return result;
  if (DescriptorPathsWork())
    return listxattr(DescriptorPath(descriptor).c_str(), list, size);
  return ByName(descriptor, path, [&] { return llistxattr(path.c_str(), list, size); });
}

ssize_t GetValue(int descriptor, const std::string& path, const std::string& name, void* value, size_t size) {
  if (descriptor == -1)
    return lgetxattr(path.c_str(), name.c_str(), value, size);
  const ssize_t result = fgetxattr(descriptor, name.c_str(), value, size);
  if (result != -1 || errno != EBADF)
    return result;
  if (DescriptorPathsWork())
    return getxattr(DescriptorPath(descriptor).c_str(), name.c_str(), value, size);
  return ByName(descriptor, path, [&] { return lgetxattr(path.c_str(), name.c_str(), value, size); });
}

} // namespace

Common::Error GetXAttrNameList(int descriptor, const std::string& path, std::vector<std::string>& names) {
  names.clear();
  // An item that could not be held by its name is no item without attributes.
  const auto failure = [&](LineTag tag) {
    return MakePosixError(errno == ESTALE ? Errors::ReadFailed : Errors::NotSupported, tag, path.c_str());
  };
  const ssize_t size = ListNames(descriptor, path, nullptr, 0);
  if (size < 0)
    return failure(Source.Tag("GetXAttrNameList", 29));

  std::vector<uint8_t> list(size);
  errno = ERANGE; // Stands when the call succeeds with another size.
  if (ListNames(descriptor, path, reinterpret_cast<char*>(list.data()), list.size()) != size)
    return failure(Source.Tag("GetXAttrNameList", 34));

  Common::ByteReader reader(list);
  for (std::string_view name; reader.ReadCString(name);)
    names.emplace_back(name);
  return {};
}

Common::Error GetXattrSize(int descriptor, const std::string& path, const std::string& name, size_t& size) {
  const ssize_t result = GetValue(descriptor, path, name, nullptr, 0);
  if (result < 0)
    return AttributeError(errno, Errors::ReadFailed, path, name, Source.Tag("GetXattr", 45));
  size = result;
  return {};
}

Common::Error GetXattr(int descriptor, const std::string& path, const std::string& name, std::span<uint8_t> room,
                       size_t& size) {
  const ssize_t result = GetValue(descriptor, path, name, room.data(), room.size());
  // Given no room at all, the call succeeds and tells the size that it would need.
  if (result < 0 || static_cast<size_t>(result) > room.size())
    return AttributeError(result < 0 ? errno : ERANGE, Errors::ReadFailed, path, name, Source.Tag("GetXattr", 54));
  size = result;
  return {};
}

Common::Error SetXattr(int descriptor, const std::string& path, const std::string& name,
                       std::span<const uint8_t> value) {
  if (fsetxattr(descriptor, name.c_str(), value.data(), value.size(), 0) != 0)
    return AttributeError(errno, Errors::WriteFailed, path, name, Source.Tag("SetXattr", 62));
  return {};
}
