/*
 * Gives the optional directory operations a default that refuses with NotSupported, so a concrete
 * directory overrides just what it can do. The refusal is left in the directory's sticky error,
 * where a caller such as RestoreTarget can tell it from a real failure. ResolveSymLinks is the
 * exception and has a working default.
 */
#include "core/include/file/dir.h"

#include <memory>

#include "core/include/file/error.h"

using namespace FileSystem;

namespace {

constexpr Common::SourceFile Source{"core/include/file/dir"};

// Returning nullptr_t lets the same call serve as the result of functions with different pointer
// types.
std::nullptr_t Refuse(file_object& dir, const char* operation, uint32_t line) {
  dir.ReplaceError(MakeError(Errors::NotSupported, Source.Tag(operation, line)));
  return nullptr;
}

} // namespace

i_dir* i_dir::OpenSpecialDir(SpecialDir) { return Refuse(*this, "OpenSpecialDir", 112); }

// The three results are written without a check, so none of the pointers may be null.
void i_dir::GetDriveSize(uint64_t* total, uint64_t* free, uint64_t* available) {
  *total = *free = *available = 0;
  Refuse(*this, "GetDriveSize", 141);
}

void i_dir::GetVolumeLabel(char16_t* buffer, int32_t count) {
  // The caller gets an empty string even if it ignores the error; a buffer without room is not
  // touched.
  if (count > 0)
    buffer[0] = 0;
  Refuse(*this, "GetVolumeLabel", 149);
}

void i_dir::IOCTL(void*) { Refuse(*this, "IOCTL", 168); }
void i_dir::EnableNotification(ChangeListener*) { Refuse(*this, "EnableNotification", 174); }

// Resolves nothing: the answer is this directory opened anew and a copy of the identifier, both
// owned by the caller. If the copy fails, the new directory is closed and both results are null.
std::pair<i_dir*, file_identifier*> i_dir::ResolveSymLinks(const file_identifier* id) {
  std::unique_ptr<i_dir> dir(OpenDir(u"."));
  if (Failed() || !id)
    return {dir.release(), nullptr};
  if (file_identifier* clone = id->Clone())
    return {dir.release(), clone};
  StoreError(MakeError(Errors::OutOfMemory, Source.Tag("ResolveSymLinks", 195)));
  return {};
}

si_dir* si_dir::OpenSpecialDir(SpecialDir) { return Refuse(*this, "OpenSpecialDir", 226); }
ri_dir* ri_dir::OpenSpecialDir(SpecialDir) { return Refuse(*this, "OpenSpecialDir", 248); }

void o_dir::CreateHardLink(const char16_t*, const char16_t*) { Refuse(*this, "CreateHardLink", 271); }
void o_dir::CreateSymLink(const char16_t*, const char16_t*) { Refuse(*this, "CreateSymLink", 276); }
void o_dir::SetAccessRights(const char16_t*, const AccessRights*) { Refuse(*this, "SetAccessRights", 284); }
void o_dir::SetDOSAttributes(const char16_t*, uint32_t) { Refuse(*this, "SetDOSAttributes", 289); }
void o_dir::SetUnixPermissions(const char16_t*, uint32_t) { Refuse(*this, "SetUnixPermissions", 294); }
void o_dir::SetUnixOwner(const char16_t*, uint32_t, uint32_t) { Refuse(*this, "SetUnixOwner", 299); }

void o_dir::CreateDeviceNode(const char16_t*, ItemType, uint32_t, uint32_t, uint32_t) {
  Refuse(*this, "CreateDeviceNode", 304);
}

void o_dir::IOCTL(void*) { Refuse(*this, "IOCTL", 309); }

rio_dir* rio_dir::OpenSpecialDir(SpecialDir) { return Refuse(*this, "OpenSpecialDir", 362); }
void rio_dir::IOCTL(void*) { Refuse(*this, "IOCTL", 371); }
