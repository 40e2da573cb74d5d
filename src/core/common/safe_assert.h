#pragma once

#include <cstdint>

namespace Common {

// How a failed check appears in the trace.
inline constexpr uint32_t AssertionTraceModule = 0;
inline constexpr uint32_t AssertionTraceCode = 27;

// Reports a failed internal check as VELMORA_SAFE_ASSERT says. By default it writes the report and a stack
// trace to standard error, traces both and returns: a bug of ours must not take the host down.
int AssertFailed(const char* expression, const char* file, int line) noexcept;

// Receives the report and then the stack trace. By default they go to the trace dispatcher.
using AssertionEventSink = void (*)(int level, uint32_t module, uint32_t code, const char* text);
void SetAssertionEventSink(AssertionEventSink sink);

void ReportAssertionToTrace(int level, uint32_t module, uint32_t code, const char* text);

} // namespace Common

// The handler behind AssertFailed: 0 when handling is off or a debugger was broken into, else 1.
int SafeAssert(const char* expression, const char* file, int line, const char* report) noexcept;
