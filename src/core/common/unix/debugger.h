#pragma once

namespace Common {

bool IsDebuggerAttached();

// Raises SIGTRAP, which ends the process unless a debugger takes it.
inline void BreakIntoDebugger() { asm volatile("int3"); }

} // namespace Common
