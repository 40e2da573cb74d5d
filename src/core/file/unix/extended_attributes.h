#pragma once

// The extended attributes of an item: through a descriptor that holds it, open or by its path alone, or, given -1,
// by its native path, where a symbolic link is never followed. The path always goes into the errors. An item held
// by its path alone is reached through the descriptor's path, or without /proc by its name, checked to name the
// item before and after each call (and given up, ESTALE, when it keeps changing).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/common/error.h"

// In the system's order. Fails, with the parameter "path", also when the list changes while it is read: with
// ReadFailed when the item could not be reached through its name, which kept changing (ESTALE), otherwise with
// the code of the system's refusal, NotSupported by default.
Common::Error GetXAttrNameList(int descriptor, const std::string& path, std::vector<std::string>& names);

// The errors of these have the parameters "path" and "name".
Common::Error GetXattrSize(int descriptor, const std::string& path, const std::string& name, size_t& size);

// Fails when the value does not fit.
Common::Error GetXattr(int descriptor, const std::string& path, const std::string& name, std::span<uint8_t> room,
                       size_t& size);

Common::Error SetXattr(int descriptor, const std::string& path, const std::string& name,
                       std::span<const uint8_t> value);
