#pragma once

#include <cstdint>

namespace Common {

// Fills the buffer from the system's random device. When that fails, the failure is reported and the C
// library's generator fills in, so the result is always true and the bytes are not fit for secrets. Any thread.
bool RandomBytes(void* buffer, uint32_t length);

} // namespace Common
