#pragma once

// The directory interfaces, with the prefixes of the file interfaces. Names and paths are terminated UTF-16.
//
// The caller owns every file, directory, iterator and identifier that an operation returns. The pointers are raw
// so that a richer directory can promise a richer result. A failed operation returns null and leaves its error
// in the directory. An operation that has no other default fails with Errors::NotSupported, and unlike a file's,
// that error replaces a held one.

#include <cstdint>
#include <utility>

#include "core/include/file/file.h"

class ChangeListener;

enum class LockMode : uint8_t {
  WholeFile = 0, // Locked while open, shared for reading and exclusive for writing. A conflict fails the open.
  Ranges = 1,    // Nothing is locked until the caller locks a range.
};

enum class SpecialDir : uint32_t {
  ArchiveRoot = 138,
  SystemData = 143,
  Home = 144,
  UserData = 145,
  Temporary = 149,
  Logs = 156,
};

// Where another directory lies, seen from this one.
enum class DirLocation : uint32_t { Same = 0, Below = 1, Unrelated = 2 };

// The numbers are stored in backups.
enum class ItemType : uint32_t {
  File = 0,
  CharacterDevice = 1,
  BlockDevice = 2,
  Fifo = 3,
  Socket = 4,
  SymLink = 5,
  Directory = 0x80,
};

// Among the DOS attributes of an item.
inline constexpr uint32_t DosDirectoryAttribute = 0x10;

struct AccessRights {
  uint32_t reserved = 0;
  uint32_t mode = 0; // As for chmod.
};

// Choose among the forms of an operation. OpenFile without one opens for reading.
struct ForWriting {};
struct ForUpdate {}; // Reading and writing.

// Names an item independently of any open object.
class file_identifier {
public:
  virtual ~file_identifier() = default;

  // Null when no copy can be made.
  [[nodiscard]] virtual file_identifier* Clone() const = 0;
};

class i_dir : public virtual file_object {
public:
  class iterator;

  [[nodiscard]] virtual i_file* OpenFile(const char16_t* name, LockMode lockMode) = 0;
  [[nodiscard]] virtual i_file* OpenFile(const iterator* item, LockMode lockMode) = 0;
  [[nodiscard]] virtual i_file* OpenFile(const file_identifier* id, LockMode lockMode) = 0;

  [[nodiscard]] virtual i_dir* OpenDir(const char16_t* name) = 0;
  [[nodiscard]] virtual i_dir* OpenDir(const iterator* item) = 0;
  [[nodiscard]] virtual i_dir* OpenDir(const file_identifier* id) = 0;

  // Opens the directory that holds the last name of `*path`, and on success advances `*path` to that name.
  [[nodiscard]] virtual i_dir* OpenParentDir(const char16_t** path) = 0;

  // Another object for this directory. By default null, without an error.
  [[nodiscard]] virtual i_dir* Clone() { return nullptr; }
  [[nodiscard]] virtual i_dir* OpenSpecialDir(SpecialDir id);

  // Over all items, on one item, and on the directory itself.
  [[nodiscard]] virtual iterator* GetIterator() = 0;
  [[nodiscard]] virtual iterator* GetIterator(const char16_t* name) = 0;
  [[nodiscard]] virtual iterator* GetIterator(const file_identifier* id) = 0;
  [[nodiscard]] virtual iterator* GetSelfIterator() = 0;

  // Ends in a separator and is owned by the directory. Null when there is no such path.
  virtual const char16_t* GetDirPath() const { return nullptr; }

  virtual DirLocation CompareLocation(const i_dir* other) const = 0;
  // Negative, zero or positive.
  virtual int32_t CompareIdentifiers(const file_identifier* left, const file_identifier* right) const = 0;

  virtual uint32_t GetCapabilities() const { return 0x89; }

  // In bytes; `available` is the part of `free` that this user may fill. All are 0 after a failure.
  virtual void GetDriveSize(uint64_t* total, uint64_t* free, uint64_t* available);
  virtual void GetVolumeLabel(char16_t* buffer, int32_t count);

  virtual bool IsSeparator(char16_t c) const { return c == u'/' || c == u'\\'; }
  virtual char16_t GetSeparator() const { return u'\\'; }
  virtual bool IsCaseSensitive() const { return false; }

  void IOCTL(void* request) override;

  // Has the listener told of the next change to the directory's entries. Null stops watching.
  virtual void EnableNotification(ChangeListener* listener);
  // Watches again after a change was reported.
  virtual void ResumeNotification() {}

  // The directory and the identifier that `id` leads to. By default there are no links, and the item stays.
  [[nodiscard]] virtual std::pair<i_dir*, file_identifier*> ResolveSymLinks(const file_identifier* id);

  // These only hold their places in the order.
  virtual void* Reserved1() { return nullptr; }
  virtual std::pair<uint64_t, uint64_t> Reserved2() { return {}; }
  virtual void* Reserved3() { return nullptr; }

  ~i_dir() override = default;
};

// Stands on one item and describes it. Texts belong to the iterator and last until it moves. Times are in
// milliseconds since 1970-01-01 UTC. The defaults mean "not known", and are also what a failed iterator answers.
class i_dir::iterator : public virtual file_object {
public:
  static constexpr uint32_t Unknown = 0xFFFFFFFF;

  ~iterator() override = default;

  // Past the last item the iterator holds Errors::EndOfData, as does a new one over an empty directory. A listing
  // that breaks off may show the same code, so whoever needs every item also looks at its cause.
  virtual void Next() = 0;

  [[nodiscard]] virtual file_identifier* GetIdentifier() const = 0;
  virtual const char16_t* FileName() const = 0;
  virtual const char16_t* ShortFileName() const { return nullptr; }
  virtual const char16_t* FileName(uint32_t /*form*/) const { return FileName(); }
  virtual void* Reserved1() const { return nullptr; }

  virtual uint64_t Size() const = 0;
  virtual uint64_t SizeOnDisk() const { return Size(); }
  virtual ItemType FileType() const = 0;

  virtual int64_t ModificationTime() const { return 0; }
  virtual int64_t ChangeTime() const { return 0; }
  virtual int64_t CreationTime() const { return 0; }
  virtual int64_t AccessTime() const { return 0; }

  virtual uint32_t DOSAttributes() const { return Unknown; }
  virtual uint32_t UnixMode() const { return Unknown; }
  virtual bool IsHidden() const { return false; }
  virtual uint32_t UnixOwner() const { return Unknown; }
  virtual uint32_t UnixGroup() const { return Unknown; }
  virtual uint32_t Reserved2() const { return 0; }
  virtual uint32_t LinkCount() const { return 1; }
  virtual uint32_t DeviceMajor() const { return 0; }
  virtual uint32_t DeviceMinor() const { return 0; }
  virtual uint32_t Reserved3() const { return 1; }
  virtual uint64_t InodeNumber() const { return 0; }

  // As stored in the link, relative or absolute.
  virtual const char16_t* SymLinkTarget() const { return nullptr; }
};

class si_dir : public i_dir {
public:
  [[nodiscard]] si_file* OpenFile(const char16_t* name, LockMode lockMode) override = 0;
  [[nodiscard]] si_file* OpenFile(const iterator* item, LockMode lockMode) override = 0;
  [[nodiscard]] si_file* OpenFile(const file_identifier* id, LockMode lockMode) override = 0;
  [[nodiscard]] si_dir* OpenSpecialDir(SpecialDir id) override;
};

class ri_dir : public si_dir {
public:
  [[nodiscard]] ri_file* OpenFile(const char16_t* name, LockMode lockMode) override = 0;
  [[nodiscard]] ri_file* OpenFile(const iterator* item, LockMode lockMode) override = 0;
  [[nodiscard]] ri_file* OpenFile(const file_identifier* id, LockMode lockMode) override = 0;
  [[nodiscard]] ri_dir* OpenSpecialDir(SpecialDir id) override;
};

// Null access rights ask for the file system's default. Only SetAccessRights requires them.
class o_dir : public virtual file_object {
public:
  // The file must exist, and keeps its content.
  [[nodiscard]] virtual o_file* OpenFile(const char16_t* name, LockMode lockMode, ForWriting) = 0;

  virtual void Remove(const char16_t* name) = 0;
  virtual void Rename(const char16_t* from, const char16_t* to) = 0;
  virtual void CreateHardLink(const char16_t* name, const char16_t* existing);
  virtual void CreateSymLink(const char16_t* name, const char16_t* target);
  virtual void CreateDir(const char16_t* name, const AccessRights* access) = 0;
  virtual void RemoveDir(const char16_t* name) = 0;
  virtual void SetAccessRights(const char16_t* name, const AccessRights* access);
  virtual void SetDOSAttributes(const char16_t* name, uint32_t attributes);
  virtual void SetUnixPermissions(const char16_t* name, uint32_t mode);
  virtual void SetUnixOwner(const char16_t* name, uint32_t uid, uint32_t gid);
  virtual void CreateDeviceNode(const char16_t* name, ItemType kind, uint32_t mode, uint32_t deviceMajor,
                                uint32_t deviceMinor);
  void IOCTL(void* request) override;

  // The tags of these three keep them apart from the richer forms of a rio_dir. Callers leave them out.

  // An existing file is emptied.
  [[nodiscard]] virtual o_file* Create(const char16_t* name, LockMode lockMode, const AccessRights* access,
                                       ForWriting = {}) = 0;

  // As those of i_dir.
  [[nodiscard]] virtual o_dir* OpenDir(const char16_t* name, ForWriting = {}) = 0;
  [[nodiscard]] virtual o_dir* OpenParentDir(const char16_t** path, ForWriting = {}) = 0;

  ~o_dir() override = default;
};

class ro_dir : public o_dir {};

// An implementation writes one Create, OpenDir by name, OpenParentDir and IOCTL, and they answer both sides.
class rio_dir : public ri_dir, public ro_dir {
public:
  using ri_dir::OpenFile;
  [[nodiscard]] ro_file* OpenFile(const char16_t* name, LockMode lockMode, ForWriting) override = 0;
  [[nodiscard]] virtual ro_file* OpenFile(const iterator* item, LockMode lockMode, ForWriting) = 0;
  [[nodiscard]] virtual ro_file* OpenFile(const file_identifier* id, LockMode lockMode, ForWriting) = 0;
  [[nodiscard]] virtual rio_file* OpenFile(const char16_t* name, LockMode lockMode, ForUpdate) = 0;
  [[nodiscard]] virtual rio_file* OpenFile(const iterator* item, LockMode lockMode, ForUpdate) = 0;
  [[nodiscard]] virtual rio_file* OpenFile(const file_identifier* id, LockMode lockMode, ForUpdate) = 0;
  [[nodiscard]] virtual rio_file* Create(const char16_t* name, LockMode lockMode, const AccessRights* access) = 0;

  [[nodiscard]] ro_file* Create(const char16_t* name, LockMode lockMode, const AccessRights* access,
                                ForWriting) override {
    return Create(name, lockMode, access);
  }
  [[nodiscard]] ro_dir* OpenDir(const char16_t* name, ForWriting) override { return OpenDir(name); }
  [[nodiscard]] ro_dir* OpenParentDir(const char16_t** path, ForWriting) override { return OpenParentDir(path); }

  [[nodiscard]] rio_dir* OpenDir(const char16_t* name) override = 0;
  [[nodiscard]] rio_dir* OpenDir(const iterator* item) override = 0;
  [[nodiscard]] rio_dir* OpenDir(const file_identifier* id) override = 0;
  [[nodiscard]] rio_dir* OpenParentDir(const char16_t** path) override = 0;
  [[nodiscard]] rio_dir* Clone() override { return OpenDir(u"."); }
  [[nodiscard]] rio_dir* OpenSpecialDir(SpecialDir id) override;

  void IOCTL(void* request) override;
};
