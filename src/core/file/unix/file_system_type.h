#pragma once

#include <cstdint>

// The lower-case name for the `f_type` that statfs reports, or "" when it is not known.
// ext3 and ext4 share their number with ext2 and so its name.
const char* GetFileSystemTypeName(uint32_t magic);
