#include "core/file/unix/extended_attributes.h"

#include <sys/xattr.h>

#include <cerrno>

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

// Without /proc, by the name, which must name the held item before the call and after it.
template <typename Call>
ssize_t ByName(int descriptor, const std::string& path, Call call) {
  if (!NamesHeldItem(path, descriptor)) {
    errno = ESTALE;
    return -1;
  }
  const ssize_t result = call();
  if (!NamesHeldItem(path, descriptor)) {
    errno = ESTALE;
    return -1;
  }
  return result;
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
  const ssize_t size = ListNames(descriptor, path, nullptr, 0);
  if (size < 0)
    return MakePosixError(Errors::NotSupported, Source.Tag("GetXAttrNameList", 29), path.c_str());

  std::vector<uint8_t> list(size);
  errno = ERANGE; // Stands when the call succeeds with another size.
  if (ListNames(descriptor, path, reinterpret_cast<char*>(list.data()), list.size()) != size)
    return MakePosixError(Errors::NotSupported, Source.Tag("GetXAttrNameList", 34), path.c_str());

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
