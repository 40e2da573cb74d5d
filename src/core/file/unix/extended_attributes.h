#pragma once

// The extended attributes of an item, by native path and name. A symbolic link is never followed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/common/error.h"

// In the system's order. Fails, with the parameter "path", also when the list changes while it is read.
Common::Error GetXAttrNameList(const std::string& path, std::vector<std::string>& names);

// The errors of these have the parameters "path" and "name".
Common::Error GetXattrSize(const std::string& path, const std::string& name, size_t& size);

// Fails when the value does not fit.
Common::Error GetXattr(const std::string& path, const std::string& name, std::span<uint8_t> room, size_t& size);

// The path is that of the open file, and only goes into the error.
Common::Error SetXattr(int descriptor, const std::string& path, const std::string& name,
                       std::span<const uint8_t> value);
