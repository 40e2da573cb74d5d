#pragma once

#include <cstdint>
#include <memory>

#include "core/backup/file_proxy.h"
#include "core/include/file/dir.h"

namespace backupmedia {

// Fails with Errors::ReserveReached a write that would leave less than `reserve` bytes free, and is failed from the
// start when less is free already. A directory that cannot tell its free space lets everything through.
class FreeSpaceChecker final : public FileProxy {
public:
  // `directory` holds the file and outlives the checker.
  FreeSpaceChecker(std::unique_ptr<o_file> inner, int64_t reserve, i_dir& directory);

  using FileProxy::Write;
  void Write(const void* buffer, size_t size, size_t* written) override;
  void IOCTL(void* request) override;

private:
  void CheckFreeSpace(uint64_t size);

  int64_t reserve_;
  i_dir& directory_;
};

} // namespace backupmedia
