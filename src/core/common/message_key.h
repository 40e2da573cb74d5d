#pragma once

#include <cstdint>

namespace Common {

// Names one localized message. The value is the offset of the message's entry in the text table.
enum class MessageKey : uint32_t {};

// The head of the host's text table. One 32-bit entry per key follows: the distance in bytes from that entry
// to its NUL-terminated UTF-16 text.
struct LocalizedTextTable {
  uint32_t size;
  uint32_t stamp;
};
static_assert(sizeof(LocalizedTextTable) == 8);

// A table that carries any other stamp was built for other keys.
inline constexpr uint32_t ModuleStamp = 11982;

namespace Detail {

enum class MessageIndex : uint32_t {
#define MESSAGE_KEY(name) name,
#include "core/common/message_keys.def"
#undef MESSAGE_KEY
  Count
};

} // namespace Detail

inline constexpr auto MessageKeyCount = static_cast<uint32_t>(Detail::MessageIndex::Count);

constexpr MessageKey MessageKeyAt(uint32_t index) {
  return static_cast<MessageKey>(sizeof(LocalizedTextTable) + index * sizeof(uint32_t));
}

} // namespace Common

#define MESSAGE_KEY(name)                                                                                              \
  inline constexpr Common::MessageKey name =                                                                           \
      Common::MessageKeyAt(static_cast<uint32_t>(Common::Detail::MessageIndex::name));
#include "core/common/message_keys.def"
#undef MESSAGE_KEY
