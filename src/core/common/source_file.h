#pragma once

#include <cstdint>
#include <string_view>

#include "core/common/safe_assert.h"

// Where an error was raised. Shared with the host by layout; both texts have static lifetime.
struct LineTag {
  uint64_t value = 0;
  const char* file = nullptr;
  const char* function = nullptr;
  uint32_t line = 0;
};

namespace Common {

// The identity under which a file raises errors and reports assertions.
//
// Stored errors are recognized by their tags, so the path, the base and the line numbers are stable data.
// They do not follow the code when it moves.
class SourceFile {
public:
  consteval explicit SourceFile(const char* path) : SourceFile(path, HashPath(path)) {}
  consteval SourceFile(const char* path, uint64_t tagBase) : path_(path), tagBase_(tagBase) {}

  constexpr const char* Path() const { return path_; }

  constexpr LineTag Tag(const char* function, uint32_t line) const { return {tagBase_ + line, path_, function, line}; }

  // Reports a failed check. By default the report returns, so the caller must be able to go on.
  void Report(const char* expression, int line) const { AssertFailed(expression, path_, line); }

  // Reports `expression` unless `condition` holds, and returns the condition.
  bool Check(bool condition, const char* expression, int line) const {
    if (!condition) [[unlikely]]
      Report(expression, line);
    return condition;
  }

private:
  // 64-bit FNV-1a.
  static consteval uint64_t HashPath(std::string_view path) {
    uint64_t hash = 0xCBF29CE484222325;
    for (const char c : path)
      hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3;
    return hash;
  }

  const char* path_;
  uint64_t tagBase_;
};

} // namespace Common
