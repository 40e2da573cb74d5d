#pragma once

#include <memory>

#include "core/file/zip/input/tree_data.h"

namespace FileZ {

// An item that cannot be read gives a file that holds the reason.
std::unique_ptr<si_file> OpenZippedFile(std::shared_ptr<InputTreeData> tree, const ZippedItem& item);

} // namespace FileZ
