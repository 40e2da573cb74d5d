/*
 * Exercises the diagnostic layer: trace sinks, assertion handling, checked closing of descriptors
 * and the layout of stack frames. Records go both to registered sinks, which the trace level
 * filters, and to the host's tracer, which gets them regardless. Behaviour that ends the process
 * or depends on the environment is tested in child processes, judged by exit status and error
 * output.
 */
#include <gmock/gmock.h>

#include "core/common/safe_assert.h"
#include "core/common/trace.h"
#include "core/common/unix/back_trace.h"
#include "core/common/unix/safe_close.h"
#include "enterprise/core/addons/impl/logging_bind.h"
#include "host/runtime/settings.h"
#include "tests/support/errors.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/trace_log.h"

namespace {

using namespace Common;
using testing::ElementsAre;
using testing::ExitedWithCode;
using testing::KilledBySignal;

// Records the level of what arrives and fails on the forms that registered sinks should not
// receive, such as those without a context.
class LevelSink final : public TraceLogic {
public:
  void Trace(int, uint32_t, uint32_t, const char16_t*) override { FAIL(); }
  void Trace(void*, int level, uint32_t, uint32_t, const char16_t*) override { levels.push_back(level); }
  void TraceEx(int, uint32_t, uint32_t, const char16_t*, const void*, uint32_t) override { FAIL(); }
  void TraceEx(void*, int, uint32_t, uint32_t, const char16_t*, const void*, uint32_t) override { FAIL(); }
  void TraceError(int, const Error&) override { FAIL(); }
  void TraceError(void*, int level, const Error&) override { levels.push_back(level); }

  std::vector<int> levels;
};

TEST(Trace, TheThresholdBindsSinksButNotTheHostsTracer) {
  LevelSink sink;
  RegisterTraceLogic(&sink);
  // Registering twice must neither double the records nor require a second removal.
  RegisterTraceLogic(&sink);
  SetTraceLevel(2);
  Trace(1, 0x10003, 0x20004, u"text");
  Trace(2, 0, 0, u"");
  SetTraceLevel(5);
  TraceError(4, Testing::SomeError(0xF90002));
  TraceError(5, Testing::SomeError(1));
  UnregisterTraceLogic(&sink);
  Trace(9, 0, 0, u"");

  // At threshold 2 the sink takes 2 but not 1; at 5 it takes 5 but not 4. Level 9 would pass too,
  // but the sink is gone by then.
  EXPECT_THAT(sink.levels, ElementsAre(2, 5));
  const auto traces = Testing::TakeTraces();
  // The host saw all five records, including those below the threshold and the one after the sink
  // left.
  ASSERT_EQ(traces.size(), 5U);
  // Only the lower 16 bits of the two numbers are kept: 0x10003 becomes 3 and 0x20004 becomes 4.
  EXPECT_THAT(traces[0], testing::FieldsAre(1, 3, 4, "text", false));
  EXPECT_THAT(traces[2], testing::FieldsAre(4, 0xF9, 2, "0xF90002 Injected failure", true));
}

TEST(Trace, ASecondBindForwardsEveryFormButDoesNotRegister) {
  Logging::Bind second;
  second.Trace(1, 0x10002, 3, u"plain");
  second.TraceEx(2, 4, 0x10005, u"extended", nullptr, 0);
  second.TraceError(3, Testing::SomeError(0x60007));
  // Had the second Bind registered itself, this record would appear twice.
  Trace(4, 0, 0, u"once");
  using testing::FieldsAre;
  EXPECT_THAT(Testing::TakeTraces(),
              ElementsAre(FieldsAre(1, 2, 3, "plain", false), FieldsAre(2, 4, 5, "extended", false),
                          FieldsAre(3, 6, 7, testing::_, true), FieldsAre(4, 0, 0, "once", false)));
}

using Testing::HostFault;

class ThrowingSink final : public TraceLogic {
public:
  void Trace(int, uint32_t, uint32_t, const char16_t*) override { throw HostFault(); }
  void Trace(void*, int, uint32_t, uint32_t, const char16_t*) override { throw HostFault(); }
  void TraceEx(int, uint32_t, uint32_t, const char16_t*, const void*, uint32_t) override { throw HostFault(); }
  void TraceEx(void*, int, uint32_t, uint32_t, const char16_t*, const void*, uint32_t) override { throw HostFault(); }
  void TraceError(int, const Error&) override { throw HostFault(); }
  void TraceError(void*, int, const Error&) override { throw HostFault(); }
  // Lets records of any level through to this sink, so its throws do not depend on the threshold.
  bool AcceptsAllLevels() const override { return true; }
};

// Destructors and catch blocks trace, so a record that cannot be written is dropped, and only for that sink.
TEST(Trace, ASinkThatThrowsLosesTheRecordButNoOneElseDoes) {
  Host::SetTraceListener([](const Host::TraceRecord&) { throw HostFault(); });
  ThrowingSink throwing[2];
  LevelSink sink;
  // The recording sink stands between two throwing ones, so a record has to get past the first
  // failure to reach it.
  for (TraceLogic* each : std::initializer_list<TraceLogic*>{&throwing[0], &sink, &throwing[1]})
    RegisterTraceLogic(each);
  // A threshold of 0 admits levels 1 to 3, which the recording sink must receive despite the
  // failures around it.
  SetTraceLevel(0);
  EXPECT_NO_THROW(Trace(1, 0, 0, u"text"));
  EXPECT_NO_THROW(TraceWithContext(nullptr, 2, 0, 0, u"text"));
  EXPECT_NO_THROW(TraceError(3, Testing::SomeError(1)));
  for (TraceLogic* each : std::initializer_list<TraceLogic*>{&throwing[0], &sink, &throwing[1]})
    UnregisterTraceLogic(each);
  SetTraceLevel(TraceLevel::Stack);
  EXPECT_THAT(sink.levels, ElementsAre(1, 2, 3));
}

// The settings are read once, so each case runs in a process of its own.
[[noreturn]] void FailACheckWith(const char* flags, const char* logFile = "stderr") {
  Testing::StartTraceLog();
  setenv("VELMORA_SAFE_ASSERT", flags, 1);
  setenv("VELMORA_SAFE_ASSERT_LOGFILE", logFile, 1);
  const int result = AssertFailed("x > 0", "some/file", 12);
  // Packs two results into the exit status: tens for what AssertFailed returned, units for the
  // assertions the host received. So 11 means 1 and one assertion, and 10 means 1 and none. _exit
  // leaves without running exit handlers.
  _exit(10 * result + static_cast<int>(Testing::TakeAssertions().size()));
}

TEST(SafeAssert, ReactsAsTheEnvironmentSays) {
  const std::string report = "^Assertion failed: x > 0, file some/file, line 12\n";
  // With empty settings the report is logged, followed by further output that names the test
  // program, and the host is told.
  EXPECT_EXIT(FailACheckWith(""), ExitedWithCode(11), report + ".*runtime_tests");
  // Doubled blanks between words are allowed, and without log nothing is written.
  EXPECT_EXIT(FailACheckWith("event  break"), ExitedWithCode(11), "^$");
  // A log file that cannot be opened sends the report to the error stream instead of losing it.
  EXPECT_EXIT(FailACheckWith("log", "/dev/null/impossible"), ExitedWithCode(10), report + "$");
  // A number is read as hexadecimal with or without its prefix, so 24 and 0x24 both act like the
  // words log and abort.
  for (const char* flags : {"0x24", "24", "log abort"})
    EXPECT_EXIT(FailACheckWith(flags), KilledBySignal(SIGABRT), report + "$");
  // One unknown word turns the whole handling off, even when the words around it are valid.
  for (const char* flags : {"0", "log nonsense abort"})
    EXPECT_EXIT(FailACheckWith(flags), ExitedWithCode(0), "^$");
}

TEST(SafeAssert, OnlyHexadecimalDigitsMakeANumber) {
  const std::string report = "^Assertion failed: x > 0, file some/file, line 12\n$";
  // The number 4 only logs; as words, a sign, a blank or a second prefix turns handling off.
  for (const char* flags : {"4", "0x4", "0X4"})
    EXPECT_EXIT(FailACheckWith(flags), ExitedWithCode(10), report) << flags;
  // The last entry has 17 hexadecimal digits, more than 64 bits hold. Cut down to its low 64 bits
  // it would be 4 and log, so it has to be refused instead.
  for (const char* flags : {"-4", "+4", " 4", "4 ", "0x-4", "0x 4", "0x0x4", "0x", "10000000000000004"})
    EXPECT_EXIT(FailACheckWith(flags), ExitedWithCode(0), "^$") << flags;
}

TEST(SafeAssert, TheLogFileIsWrittenBeforeAnAbort) {
  // The child is a fresh run of this test, so it learns the parent's directory from the environment.
  std::optional<Testing::TemporaryDirectory> directory;
  // Only the parent finds the variable unset and creates the directory. In the child the optional
  // stays empty, so the child does not remove what the parent is about to read.
  if (!getenv("TEST_LOG"))
    setenv("TEST_LOG", (directory.emplace() / "log").c_str(), 1);
  EXPECT_EXIT(FailACheckWith("log abort", getenv("TEST_LOG")), KilledBySignal(SIGABRT), "^$");
  EXPECT_EQ(Testing::ReadFile(getenv("TEST_LOG")), "Assertion failed: x > 0, file some/file, line 12\n");
  // Cleared so that a repeated run in this process creates a directory of its own.
  unsetenv("TEST_LOG");
}

TEST(SafeClose, AClosedDescriptorAbortsUnlessTheEnvironmentSaysOtherwise) {
  constexpr int NotOpen = 999;
  unsetenv("VELMORA_SAFE_CLOSE");
  EXPECT_EXIT(SafeClose(NotOpen), KilledBySignal(SIGABRT), "");
  setenv("VELMORA_SAFE_CLOSE", "break", 1);
  EXPECT_EXIT(SafeClose(NotOpen), KilledBySignal(SIGTRAP), "");
  setenv("VELMORA_SAFE_CLOSE", "none", 1);
  // With none, the failure is merely returned as -1, which the child turns into its exit status.
  EXPECT_EXIT(_exit(SafeClose(NotOpen) == -1 ? 0 : 1), ExitedWithCode(0), "");
  unsetenv("VELMORA_SAFE_CLOSE");
}

TEST(SafeClose, AStreamThatLosesItsBytesAborts) {
  const auto closeAfterWriting = [](const char* path) {
    // The byte stays in the stream's buffer until the close flushes it. Writes to /dev/full fail
    // for lack of space, so there the loss shows up only in the close, while /dev/null accepts the
    // byte.
    FILE* stream = std::fopen(path, "w");
    std::fputc('x', stream);
    _exit(SafeFclose(stream));
  };
  unsetenv("VELMORA_SAFE_CLOSE");
  EXPECT_EXIT(closeAfterWriting("/dev/null"), ExitedWithCode(0), "");
  EXPECT_EXIT(closeAfterWriting("/dev/full"), KilledBySignal(SIGABRT), "");
}

TEST(BackTrace, FormatsFramesInColumns) {
  using testing::MatchesRegex;
  // The module name is padded to 31 columns: 14 characters and 17 blanks here, 12 and 19 in the
  // next case. The part in parentheses also has a fixed width, so the addresses line up.
  EXPECT_THAT(FormatStackFrame("/lib/libc.so.6(abort+0x12) [0x7f]"),
              MatchesRegex(R"(/lib/libc.so.6 {17}\( abort {37}\+ 0x12  \)  \[0x7f\])"));
  // The mangled _Z1fi is shown as f(int), and blanks take the place of the absent offset.
  EXPECT_THAT(FormatStackFrame("libstdc++.so(_Z1fi) [0x1]"),
              MatchesRegex(R"(libstdc\+\+.so {19}\( f\(int\) {44}\)  \[0x1\])"));
  // A frame without a module or function is kept as it is and padded to 40 columns.
  EXPECT_THAT(FormatStackFrame("[0x1]"), MatchesRegex(R"(\[0x1\] {35})"));
}

} // namespace
