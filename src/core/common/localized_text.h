#pragma once

#include "core/common/message_key.h"

namespace Common {

// The key's text in the host's current table, or null while the host has reported no language.
// The host keeps every table it ever supplied alive. Any thread; leaves errno as it was.
const char16_t* GetLocalizedText(MessageKey key);

// The language-event callback. Aborts when the host has no table or one built for another module,
// because every later lookup would read through offsets that mean nothing.
void LoadLocalizedTextTable();

// Null while the host has reported no language. The next call may already give another table.
const LocalizedTextTable* CurrentLocalizedTextTable() noexcept;

} // namespace Common
