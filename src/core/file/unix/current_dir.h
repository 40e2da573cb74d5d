#pragma once

#include <memory>

#include "core/include/file/dir.h"

// The way into the local file system: the working directory as it was at the first call, or the root when that
// could not be told. Other places are reached by absolute names and OpenSpecialDir. Any thread.
std::unique_ptr<rio_dir> OpenCurrentDir();
