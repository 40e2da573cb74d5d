#pragma once

#include <memory>

#include "core/file/zip/input/directory.h"

namespace FileZ {

// An item that cannot be read gives a file that holds the reason.
std::unique_ptr<si_file> OpenZippedFile(const ZippedDirectoryBase& directory, const ZippedItem& item);

} // namespace FileZ
