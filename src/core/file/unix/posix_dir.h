#pragma once

#include <dirent.h>

#include <memory>
#include <string>

#include "core/file/unix/posix_file.h"
#include "core/include/file/dir.h"
#include "core/include/file/requests.h"

struct NotificationRecord;

struct DirStreamCloser {
  void operator()(DIR* stream) const noexcept { closedir(stream); }
};
using DirStream = std::unique_ptr<DIR, DirStreamCloser>;

// A directory of the local file system. It is only a path: nothing is examined until an operation needs it, and
// an absolute name or ".." may lead anywhere.
//
// Its error tells about the last operation only. One held from before blocks nothing and is gone after the next
// operation that takes a name, so the caller takes it at once.
class posix_dir : public rio_dir {
public:
  class stat_iterator;
  class iterator;
  class self_iterator;

  // An absolute native path, without a trailing slash unless it is the root.
  explicit posix_dir(std::string nativePath) noexcept : nativePath_(std::move(nativePath)) {}
  // Reached through `nativePath`, but shown as `dirPath`, which ends in a slash.
  posix_dir(std::string nativePath, std::u16string dirPath) noexcept
      : nativePath_(std::move(nativePath)), dirPath_(std::move(dirPath)) {}
  ~posix_dir() override;

  const std::string& GetNativePath() const noexcept { return nativePath_; }

  ri_file* OpenFile(const char16_t* name, LockMode lockMode) override;
  ri_file* OpenFile(const i_dir::iterator* item, LockMode lockMode) override;
  ri_file* OpenFile(const file_identifier* id, LockMode lockMode) override;
  ro_file* OpenFile(const char16_t* name, LockMode lockMode, ForWriting) override;
  ro_file* OpenFile(const i_dir::iterator* item, LockMode lockMode, ForWriting) override;
  ro_file* OpenFile(const file_identifier* id, LockMode lockMode, ForWriting) override;
  rio_file* OpenFile(const char16_t* name, LockMode lockMode, ForUpdate) override;
  rio_file* OpenFile(const i_dir::iterator* item, LockMode lockMode, ForUpdate) override;
  rio_file* OpenFile(const file_identifier* id, LockMode lockMode, ForUpdate) override;
  rio_file* Create(const char16_t* name, LockMode lockMode, const AccessRights* access) override;

  rio_dir* OpenDir(const char16_t* name) override;
  rio_dir* OpenDir(const i_dir::iterator* item) override;
  rio_dir* OpenDir(const file_identifier* id) override;
  rio_dir* OpenParentDir(const char16_t** path) override;
  rio_dir* OpenSpecialDir(SpecialDir id) override;

  i_dir::iterator* GetIterator() override;
  i_dir::iterator* GetIterator(const char16_t* name) override;
  i_dir::iterator* GetIterator(const file_identifier* id) override;
  i_dir::iterator* GetSelfIterator() override;

  const char16_t* GetDirPath() const override;
  DirLocation CompareLocation(const i_dir* other) const override;
  int32_t CompareIdentifiers(const file_identifier* left, const file_identifier* right) const override;
  uint32_t GetCapabilities() const override { return 0x83; }
  void GetDriveSize(uint64_t* total, uint64_t* free, uint64_t* available) override;
  bool IsSeparator(char16_t c) const override { return c == u'/'; }
  char16_t GetSeparator() const override { return u'/'; }
  bool IsCaseSensitive() const override { return true; }

  void IOCTL(void* request) override;

  // Another listener replaces the present one, and resumes.
  void EnableNotification(ChangeListener* listener) override;
  void ResumeNotification() override;

  // None of these follows a symbolic link in the last name.
  void Remove(const char16_t* name) override;
  void Rename(const char16_t* from, const char16_t* to) override;
  void CreateDir(const char16_t* name, const AccessRights* access) override;
  void RemoveDir(const char16_t* name) override;
  void SetAccessRights(const char16_t* name, const AccessRights* access) override;
  void SetUnixOwner(const char16_t* name, uint32_t uid, uint32_t gid) override;
  void SetUnixPermissions(const char16_t* name, uint32_t mode) override;
  void CreateDeviceNode(const char16_t* name, ItemType kind, uint32_t mode, uint32_t deviceMajor,
                        uint32_t deviceMinor) override;
  void CreateHardLink(const char16_t* name, const char16_t* existing) override;
  void CreateSymLink(const char16_t* name, const char16_t* target) override;

protected:
  // `flags` and `mode` are those of open. Under LockMode::WholeFile, O_TRUNC waits until the lock is held.
  virtual posix_file* Open(const std::string& path, int flags, LockMode lockMode, uint32_t mode);

  // A lack of memory may be thrown, or answered with null.
  virtual iterator* CreateIterator(const char* path, DirStream stream);
  virtual self_iterator* CreateSelfIterator(const char* path);

private:
  // The native path of an item, after the held error is dropped. A name that cannot be converted gives the empty
  // path, for the operation to refuse in its own terms. An iterator or identifier that names nothing also fails.
  std::string GetPath(const char16_t* name);
  std::string GetPath(const i_dir::iterator* item);
  std::string GetPath(const file_identifier* id);
  std::string GetEntryPath(const char* nativeName);

  // Both store an error when they answer false.
  bool CheckPath(const std::string& path, uint32_t code, LineTag tag);
  bool CheckNotSymLink(const std::string& path, LineTag tag);

  // An iterator that describes one item opens that very item; any other opens whatever has its name.
  posix_file* OpenItem(const i_dir::iterator* item, int flags, LockMode lockMode);

  // The existing regular file at `path`, opened to be emptied. Anything else there keeps the name.
  posix_file* Replace(const std::string& path, LockMode lockMode);

  posix_dir* OpenPath(std::string path);
  i_dir::iterator* Describe(const std::string& path, LineTag tag);

  void SetItemTimes(const SetItemTimesRequest& request);
  void GetFileSystemType(GetFileSystemTypeRequest& request);
  void GetSystemPath(GetSystemPathRequest& request);

  const std::string nativePath_;
  mutable std::u16string dirPath_;             // Empty until it is asked for.
  NotificationRecord* notification_ = nullptr; // Owned, and guarded by the polling thread's lock.
};

// A directory's native path in the form that a name can be appended to.
inline std::string WithTrailingSlash(const std::string& path) { return path.size() > 1 ? path + '/' : path; }
