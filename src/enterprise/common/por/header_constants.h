#pragma once

// Names agreed with the host's frameworks. Being inline, each exists once per binary and is built before any static
// object of a file that includes this header.

#include <string>

#include "enterprise/common/por/meta_info.h"
#include "enterprise/common/por/name.h"

namespace Por::Constants {

inline const std::u16string Registry = u"Registry";

// Made as run-time names, so their hash is 0.
inline const Name TimeNowOffset{std::string("TimeNowOffset")};
inline const Name CacheReadDisabled{std::string("CacheReadDisabled")};
inline const Name ChannelID{std::string("ChannelID")};
inline const Name ChannelCreation{std::string("ChannelCreation")};
inline const Name ChannelRemoval{std::string("ChannelRemoval")};
inline const Name ChannelError{std::string("ChannelError")};

inline const ::Serialization::MetaInfo ClassID{"ClassID"};
inline const ::Serialization::MetaInfo Object{"Object"};

} // namespace Por::Constants
