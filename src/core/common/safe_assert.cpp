#include "core/common/safe_assert.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "core/common/text_encoding.h"
#include "core/common/trace.h"
#include "core/common/unix/back_trace.h"
#include "core/common/unix/debugger.h"
#include "core/common/unix/safe_close.h"

namespace Common {
namespace {

enum Flags : uint64_t {
  Break = 0x01,
  Debug = 0x02,
  Log = 0x04,
  Event = 0x08,
  MessageBox = 0x10,
  Abort = 0x20,
  Stack = 0x40,
  DefaultFlags = Debug | Log | Event | Stack,
  HandlingOff = ~uint64_t{0},
};

constexpr std::pair<std::string_view, uint64_t> FlagWords[] = {
    {"break", Break},       {"debug", Debug}, {"log", Log},    {"event", Event},
    {"msgbox", MessageBox}, {"abort", Abort}, {"stack", Stack}};

constexpr size_t MaxWordsLength = 127;
constexpr size_t ReportBufferSize = 540;
constexpr uint32_t MaxStackFrames = 32;
constexpr uint32_t SkippedStackFrames = 2;

constinit std::atomic<AssertionEventSink> EventSink{ReportAssertionToTrace};

int HexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9')
    return digit - '0';
  if (digit >= 'a' && digit <= 'f')
    return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F')
    return digit - 'A' + 10;
  return -1;
}

// 0 when the value is not a hexadecimal number. Only digits count: a sign, a blank or a second "0x" makes the
// value words, which turn handling off, rather than a number with bits that nobody asked for.
uint64_t ParseFlagNumber(std::string_view value) {
  if (value.find("0x") != value.npos || value.find("0X") != value.npos)
    value.remove_prefix(2);
  uint64_t flags = 0;
  for (const char digit : value) {
    const int number = HexDigitValue(digit);
    if (number < 0 || flags >> 60 != 0)
      return 0;
    flags = flags << 4 | static_cast<uint64_t>(number);
  }
  return flags;
}

uint64_t ParseFlagWords(std::string_view words) {
  uint64_t flags = 0;
  for (words = words.substr(0, MaxWordsLength); !words.empty();) {
    const std::string_view word = words.substr(0, words.find(' '));
    words.remove_prefix(std::min(word.size() + 1, words.size()));
    if (word.empty())
      continue;
    const auto* known = std::ranges::find(FlagWords, word, [](const auto& entry) { return entry.first; });
    flags |= known != std::end(FlagWords) ? known->second : HandlingOff;
  }
  return flags;
}

// Trivially destructible, because checks still fail while the module's statics are being destroyed.
struct Settings {
  uint64_t flags = DefaultFlags;
  FILE* log = stderr;

  Settings() {
    const char* value = std::getenv("VELMORA_SAFE_ASSERT");
    if (!value || *value == '\0')
      return;
    flags = ParseFlagNumber(value);
    if (flags == 0)
      flags = ParseFlagWords(value);
    if (flags != HandlingOff && Has(Log))
      OpenLog();
  }

  bool Has(uint64_t anyOf) const { return (flags & anyOf) != 0; }

  void OpenLog() {
    const char* name = std::getenv("VELMORA_SAFE_ASSERT_LOGFILE");
    if (!name || std::string_view(name) == "stderr")
      return;
    if (FILE* stream = std::string_view(name) == "stdout" ? stdout : std::fopen(name, "ae"))
      log = stream;
  }

  // Flushed at once: an abort may follow.
  void WriteLine(const char* line) const {
    if (Has(Log)) {
      std::fprintf(log, "%s\n", line);
      std::fflush(log);
    }
  }

  void SendEvent(const char* text) const {
    if (const AssertionEventSink sink = EventSink; sink && Has(Event))
      sink(TraceLevel::Assertion, AssertionTraceModule, AssertionTraceCode, text);
  }
};

struct LogCloser {
  Settings& settings;

  ~LogCloser() {
    if (settings.log != stdout && settings.log != stderr)
      SafeFclose(std::exchange(settings.log, stderr));
  }
};

const Settings& GetSettings() {
  static Settings settings;
  static const LogCloser atUnload{settings};
  return settings;
}

bool ReportStackFrame(uint32_t index, const char* line, void* context) {
  if (index >= SkippedStackFrames) {
    GetSettings().WriteLine(line);
    auto& stack = *static_cast<std::string*>(context);
    stack.append(stack.empty() ? "" : "\n").append(line);
  }
  return true;
}

} // namespace

int AssertFailed(const char* expression, const char* file, int line) noexcept {
  char report[ReportBufferSize];
  const int length = std::snprintf(report, sizeof report, "Assertion failed: %s, file %s, line %d",
                                   expression ? expression : "", file ? file : "", line);
  return SafeAssert(expression, file, line, length >= 0 ? report : nullptr);
}

void SetAssertionEventSink(AssertionEventSink sink) { EventSink = sink; }

void ReportAssertionToTrace(int level, uint32_t module, uint32_t code, const char* text) {
  TraceWithContext(nullptr, level, module, code, WidenCString(text).get());
}

} // namespace Common

int SafeAssert(const char* expression, const char* /*file*/, int /*line*/, const char* report) noexcept {
  using namespace Common;
  const Settings& settings = GetSettings();
  if (settings.flags == HandlingOff)
    return 0;

  try {
    if (report) {
      settings.WriteLine(report);
      settings.SendEvent(report);
    }
    if (settings.Has(Stack) && settings.Has(Debug | Log | Event)) {
      std::string stack;
      WalkBackTrace({MaxStackFrames, ReportStackFrame, &stack});
      settings.SendEvent(stack.c_str());
    }
  } catch (...) {
    // Checks stand in destructors too. A report that runs out of memory, or whose sink throws, is cut short.
  }

  if ((settings.Has(Break) || (settings.Has(MessageBox) && expression)) && IsDebuggerAttached()) {
    BreakIntoDebugger();
    return 0;
  }
  if (settings.Has(Abort))
    std::abort();
  return 1;
}
