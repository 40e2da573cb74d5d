#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "core/file/unix/item_handle.h"
#include "core/file/unix/posix_dir.h"

// Describes an item as lstat does: a symbolic link as the link, never as its target.
class posix_dir::stat_iterator : public i_dir::iterator {
public:
  using i_dir::iterator::FileName;

  file_identifier* GetIdentifier() const override;
  const char16_t* FileName() const override;
  uint64_t Size() const override;
  uint64_t SizeOnDisk() const override;
  ItemType FileType() const override;
  int64_t ModificationTime() const override;
  int64_t ChangeTime() const override;
  int64_t AccessTime() const override;
  uint32_t UnixMode() const override;
  bool IsHidden() const override;
  uint32_t UnixOwner() const override;
  uint32_t UnixGroup() const override;
  uint32_t LinkCount() const override;
  uint32_t DeviceMajor() const override;
  uint32_t DeviceMinor() const override;
  uint64_t InodeNumber() const override;
  const char16_t* SymLinkTarget() const override;

  // Null while the iterator stands on no item.
  virtual const char* GetNativeName() const = 0;

protected:
  // Each leaves what it was asked for known, or an error in the iterator.
  virtual void StatFile() const = 0;
  virtual void AcquireAllocatedSize() const;

  // With a handle, the item is described by the handle's status, and a link is read through it.
  void DoStat(const std::string& path, const ItemHandle* handle = nullptr) const;
  bool HasStatus() const noexcept { return known_.status.has_value(); }
  void ForgetItem() noexcept { known_ = {}; }

private:
  // What has been found out about the current item.
  struct Known {
    std::u16string name;
    std::optional<struct stat> status;
    std::optional<uint64_t> allocatedSize;
    std::string linkPath;
    int linkDescriptor = -1; // Borrowed; the link is read by its path without one.
    bool linkRead = false;   // Whether readlink was tried since the status was read.
    std::u16string linkTarget;
  };

  // Null when the iterator holds an error.
  const struct stat* ReadStatus() const;

  mutable Known known_;
};

// Walks a directory, without "." and "..". Names and types usually cost no system call of their own; every other
// answer reads the status anew. At the end of the listing, the cause of Errors::EndOfData is errno 0.
class posix_dir::iterator final : public stat_iterator {
public:
  iterator(const char* path, DirStream stream);

  void Next() override;
  ItemType FileType() const override;
  const char* GetNativeName() const override { return entry_ ? entry_->d_name : nullptr; }

private:
  void StatFile() const override;
  void AcquireAllocatedSize() const override;
  bool CheckEntry(LineTag tag) const;

  const std::string path_; // Ends in a slash.
  const DirStream stream_;
  const dirent* entry_ = nullptr;
};

// Describes one item as it was when the iterator was made, and never moves. It holds that item, not its name.
class posix_dir::self_iterator final : public stat_iterator {
public:
  explicit self_iterator(const std::string& path);

  void Next() override;
  const char* GetNativeName() const override { return name_.c_str(); }

  // Open while the iterator holds no error.
  const ItemHandle& Handle() const noexcept { return handle_; }

private:
  void StatFile() const override;

  const std::string name_;
  const ItemHandle handle_;
};
