#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Common {

struct BackTraceRequest {
  uint32_t maxFrames;
  // Called for each frame from the innermost. False stops the walk.
  bool (*callback)(uint32_t index, const char* line, void* context);
  void* context;
};

// Returns the last callback result, or false when no frame could be captured.
bool WalkBackTrace(const BackTraceRequest& request);

// Turns the C library's "module(function+offset) rest" into aligned columns, with the function demangled.
std::string FormatStackFrame(std::string_view symbol);

} // namespace Common
