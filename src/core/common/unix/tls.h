#pragma once

#include <cstdint>

// Thread-local slots that can be freed. The language's own would keep the module loaded for as long as a host
// thread that touched them lives.
namespace Common::Tls {

// The invalid key. Using it is reported and does nothing.
inline constexpr uint32_t OUT_OF_INDEXES = 0xFFFFFFFF;

// `destructor` may be null. Gives OUT_OF_INDEXES when no key is left.
uint32_t Alloc(void (*destructor)(void*));
bool Free(uint32_t key);

void* GetValue(uint32_t key);
bool SetValue(uint32_t key, void* value);

} // namespace Common::Tls
