#pragma once

#include <cstdint>

#include "core/include/file/dir.h"

namespace backupmedia {

// Creates files in place of a directory, for a medium that wants its blocks aligned. Only ever borrowed.
// The order of the operations is fixed.
class FileFactory : public virtual file_object {
public:
  // As rio_dir::Create: the caller owns the file, and null leaves the error here.
  [[nodiscard]] virtual rio_file* Create(const char16_t* name, LockMode lockMode, const AccessRights* access) = 0;
  virtual uint32_t GetAlignment() = 0;
};

} // namespace backupmedia
