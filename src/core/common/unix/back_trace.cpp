/*
 * Captures the calling thread's stack and hands it, one formatted line per frame, to the request's
 * callback. WalkBackTrace gets the raw texts from the C library, and FormatStackFrame splits each
 * at its last parentheses and lays the pieces out in columns. A text without such a pair is passed
 * on whole, only padded.
 */
#include "core/common/unix/back_trace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Common {
namespace {

constexpr size_t MaxLineSize = 4096;

struct Free {
  void operator()(void* block) const { std::free(block); }
};

std::string Demangle(const std::string& name) {
  // Without this test a C function named "i" would come back as "int".
  if (!name.starts_with("_Z"))
    return name;
  // The demangler returns a malloc'ed buffer, hence Free, or null for a name it cannot decode,
  // which is then kept as it is.
  const std::unique_ptr<char, Free> demangled(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, nullptr));
  return demangled ? demangled.get() : name;
}

} // namespace

std::string FormatStackFrame(std::string_view symbol) {
  constexpr size_t None = std::string_view::npos;
  const auto piece = [&](size_t begin, size_t end) { return std::string(symbol.substr(begin, end - begin)); };
  const size_t open = symbol.rfind('(');
  const size_t close = symbol.rfind(')');

  char line[MaxLineSize];
  if (open == None || close == None || close < open) {
    std::snprintf(line, sizeof line, "%-40s", std::string(symbol).c_str());
    return line;
  }
  // A '+' outside the parentheses belongs to the module's name, as in "libstdc++.so".
  const size_t plus = symbol.rfind('+', close);
  // In "a.so(_Z1fv+0x1a) [0x7f]" the plus lies past the parenthesis, giving "f()" and "0x1a"; in
  // "libstdc++.so(f) [0x7f]" it lies before, so the offset column stays blank.
  const bool hasOffset = plus != None && plus > open;
  std::snprintf(line, sizeof line, hasOffset ? "%-30s ( %-40s  + %-6s) %s" : "%-30s ( %-40s    %-6s) %s",
                piece(0, open).c_str(), Demangle(piece(open + 1, hasOffset ? plus : close)).c_str(),
                hasOffset ? piece(plus + 1, close).c_str() : "", piece(close + 1, symbol.size()).c_str());
  return line;
}

bool WalkBackTrace(const BackTraceRequest& request) {
  std::vector<void*> addresses(request.maxFrames);
  const int count = addresses.empty() ? 0 : backtrace(addresses.data(), static_cast<int>(addresses.size()));
  if (count <= 0)
    return false;
  // One block holds both the pointers and their texts, so freeing the array frees everything.
  const std::unique_ptr<char*[], Free> symbols(backtrace_symbols(addresses.data(), count));
  if (!symbols)
    return false;
  for (uint32_t index = 0; index < static_cast<uint32_t>(count); ++index) {
    // The line is a temporary, valid only until the callback returns.
    if (!request.callback(index, FormatStackFrame(symbols[index]).c_str(), request.context))
      return false;
  }
  return true;
}

} // namespace Common
