#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "core/file/unix/posix_dir.h"
#include "tests/support/errors.h"

namespace Testing {

// The state of the disk under a FaultyDir and all that is opened from it.
struct FaultyDisk {
  static constexpr uint32_t InjectedCode = 0x7E570001;

  // Counts an operation, and fails `object` when it is the chosen one.
  bool Allows(file_object& object) {
    if (operations++ != failingOperation)
      return true;
    object.StoreError(SomeError(InjectedCode));
    return false;
  }

  uint64_t free = UINT64_MAX;         // Used up by writes, which then come back short.
  uint64_t maxFileSize = UINT64_MAX;  // Past it, too, a write comes back short.
  size_t failingOperation = SIZE_MAX; // Counted from 0 over Create, Rename, Read, Write and Flush.
  size_t operations = 0;
  std::function<void(int64_t position, const void* buffer, size_t size)> onTransfer; // Every Read and Write.
};

// A real directory whose created files live on a FaultyDisk. Flush does not wait for the device.
class FaultyDir : public posix_dir {
public:
  FaultyDir(std::string path, FaultyDisk& disk) : posix_dir(std::move(path)), disk_(disk) {}

  using posix_dir::OpenDir;
  rio_dir* OpenDir(const char16_t* name) override {
    const std::unique_ptr<rio_dir> real(posix_dir::OpenDir(name));
    return real ? new FaultyDir(static_cast<posix_dir&>(*real).GetNativePath(), disk_) : nullptr;
  }

  rio_file* Create(const char16_t* name, LockMode lockMode, const AccessRights* access) override {
    rio_file* const real = disk_.Allows(*this) ? posix_dir::Create(name, lockMode, access) : nullptr;
    return real ? new File(static_cast<posix_file*>(real), disk_) : nullptr;
  }

  void Rename(const char16_t* from, const char16_t* to) override {
    if (disk_.Allows(*this))
      posix_dir::Rename(from, to);
  }

  void GetDriveSize(uint64_t* total, uint64_t* free, uint64_t* available) override {
    *total = *free = disk_.free;
    *available = 0;
  }

private:
  class File final : public posix_base_file {
  public:
    File(posix_file* real, FaultyDisk& disk) : posix_base_file(real->GetDescriptor()), real_(real), disk_(disk) {}

    void Read(void* buffer, size_t size, size_t* read) override {
      *read = 0;
      if (Transfers(buffer, size))
        posix_base_file::Read(buffer, size, read);
    }

    void Write(const void* buffer, size_t size, size_t* written) override {
      *written = 0;
      if (Transfers(buffer, size))
        posix_base_file::Write(buffer, std::min({size, disk_.free, disk_.maxFileSize - Skip(0)}), written);
      disk_.free -= *written;
    }

    void Flush() override { disk_.Allows(*this); }

  private:
    bool Transfers(const void* buffer, size_t size) {
      if (disk_.onTransfer)
        disk_.onTransfer(Skip(0), buffer, size);
      return disk_.Allows(*this);
    }

    const std::unique_ptr<posix_file> real_;
    FaultyDisk& disk_;
  };

  FaultyDisk& disk_;
};

} // namespace Testing
