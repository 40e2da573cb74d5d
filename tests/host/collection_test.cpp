/*
 * Loads the built module as a host would, starts its service over a log store, and compares the
 * logs it delivers with the rows and files put in. A LiveModule turns each query into a request
 * and gathers the codes and answers, which the tests check as text or as unzipped archives. The
 * fixture owns the directory and the store, which outlive the modules, and checks after each test
 * that no temporary archive is left. Failing writes, peak memory and parallel use over repeated
 * loads are covered too.
 */
#include <dlfcn.h>
#include <gmock/gmock.h>

#include <thread>

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/util/value_access.h"
#include "enterprise/tools/log/impl/command_ids.h"
#include "host/components/command_runtime.h"
#include "host/components/log_query.h"
#include "host/components/log_store.h"
#include "host/components/running_service.h"
#include "host/components/select_argument.h"
#include "host/components/standard_components.h"
#include "host/runtime/settings.h"
#include "tests/support/archive_judges.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_rows.h"
#include "tests/support/noise.h"
#include "tests/support/temporary_archives.h"
#include "tests/support/units.h"

namespace {

using namespace Testing;
using Host::LogForm;
using Por::Util::GetRequiredProperty;
using Por::Util::GetValue;

struct Outcome {
  Codes codes;
  std::vector<std::string> files; // A plain answer counts as the text file of its messages.
};

// The built module with its service started.
struct LiveModule {
  // The service is optional only so that it can start here, after the components have their logs.
  explicit LiveModule(LogViewManagement::LogViewManager& logs) {
    components.SetLogs(logs);
    service.emplace(module, components);
  }

  // The callback adds to a local variable, so the answers have to arrive before the inner Request
  // returns. There may be none, even without an error.
  Outcome Request(const Host::LogQuery& query) {
    Outcome outcome;
    outcome.codes = CodesOf(components.PostOffices().Request(MakeViewSpec(query), [&](const Por::View::Unit& answer) {
      outcome.files.push_back(query.form == LogForm::Plain ? MessagesOf(answer)
                                                           : std::string(Host::FileContentOf(answer)));
    }));
    return outcome;
  }

  // Of a request that must succeed with one answer.
  std::string File(const Host::LogQuery& query) {
    Outcome outcome = Request(query);
    EXPECT_EQ(outcome.codes, Codes{});
    EXPECT_EQ(outcome.files.size(), 1U);
    // The expectations above don't stop the test, so an empty list must not reach front().
    return outcome.files.empty() ? "" : std::move(outcome.files.front());
  }

  // Goes through TextLines, as the expected texts do, so a plain answer can be compared with a
  // text file directly.
  static std::string MessagesOf(const Por::View::Unit& answer) {
    std::string text;
    Por::ForEachProperty(Por::Util::GetCompositeValue(GetRequiredProperty(answer, "Entries").unit()),
                         [&](const Por::View::Property& entry) {
                           text += TextLines(
                               {GetValue<std::u16string>(GetRequiredProperty(entry.unit(), "Message").unit())});
                         });
    return text;
  }

  // Members are destroyed in reverse order: the service stops first and the module is unloaded
  // last, when nothing needs its code any more.
  const Host::LoadedModule module{MODULE_PATH};
  Host::StandardComponents components;
  std::optional<Host::RunningService> service;
};

class Collection : public testing::Test {
protected:
  void TearDown() override { EXPECT_THAT(TemporaryArchives(), testing::IsEmpty()); }

  // All three forms of an activity's log must hold exactly this text.
  static void ExpectText(LiveModule& live, Host::LogQuery query, const std::string& text) {
    for (const LogForm form : {LogForm::Plain, LogForm::Text}) {
      query.form = form;
      EXPECT_TRUE(live.File(query) == text);
    }
    query.form = LogForm::Zip;
    EXPECT_TRUE(Unzip(live.File(query)) == (FileTree{{"activity_log.txt", text}}));
  }

  const TemporaryDirectory directory;
  Host::LogStore logs{directory / "logs.db"};
};

TEST_F(Collection, AnswersHoldExactlyTheSelectedRows) {
  LogViewManagement::LogRow warning = JobRow(1, 25, u"another severity");
  warning.Severity = 2;
  // Both bounds are inclusive: with 20 to 30 asked for, the rows at 20 and 30 stay and those at 19
  // and 31 go. The row at 30 is added first but must come out second.
  logs.Add({JobRow(1, 30, u"\u00FC\U0001F4BE"), JobRow(1, 20, u""), JobRow(2, 25, u"another job"), warning,
            JobRow(1, 19, u"too early"), JobRow(1, 31, u"too late")});
  LiveModule live(logs);
  ExpectText(live, {.activities = {NumberedGuid(1)}, .severities = {1, 4}, .from = 20, .to = 30},
             TextLines({u"", u"\u00FC\U0001F4BE"}));
}

TEST_F(Collection, NothingToCollectIsNoFailure) {
  LiveModule live(logs);
  for (const LogForm form : {LogForm::Plain, LogForm::Text})
    EXPECT_THAT(live.Request({form, {NumberedGuid(1)}}), testing::FieldsAre(Codes{}, testing::IsEmpty()));
  EXPECT_EQ(Unzip(live.File({LogForm::Zip, {NumberedGuid(1)}})), (FileTree{{"activity_log.txt", ""}}));
  // A zip without entries is just its end record: a signature of 4 bytes and 18 zero bytes.
  EXPECT_EQ(live.File({LogForm::ServiceLogs}), "PK\5\6" + std::string(18, '\0'));
}

TEST_F(Collection, AMessageAndALogFileAboveTheCompressorsLimitGoThrough) {
  const std::u16string message(6'000'000, u'm');
  logs.Add({JobRow(1, 0, message)});
  const std::string content = Noise(11 << 20);
  WriteFile(directory / "large.log", content);
  Host::SetLogFiles({directory / "large.log"});

  LiveModule live(logs);
  ExpectText(live, {.activities = {NumberedGuid(1)}}, TextLines({message}));
  EXPECT_TRUE(Unzip(live.File({LogForm::ServiceLogs})) == (FileTree{{"large.log", content}}));
}

TEST_F(Collection, AFileSizeLimitAnywhereInTheArchiveFailsTheRequest) {
  WriteFile(directory / "small.log", Noise(300));
  WriteFile(directory / "large.log", Noise(6 << 20));
  logs.Add({JobRow(1, 0, u"a row")});
  LiveModule live(logs);
  // The limit holds only inside the inner lambda, so it is lifted before the outcome is judged and
  // reported.
  const auto expectFailure = [&](const Host::LogQuery& query, size_t bytes) {
    const Outcome outcome = [&] {
      const FileSizeLimit limit(bytes);
      return live.Request(query);
    }();
    EXPECT_THAT(outcome, testing::FieldsAre(Codes{0x40004}, testing::IsEmpty())) << bytes;
  };

  Host::SetLogFiles({directory / "small.log"});
  for (const Host::LogQuery& query : {Host::LogQuery{LogForm::ServiceLogs}, {LogForm::Zip, {NumberedGuid(1)}}}) {
    const size_t whole = live.File(query).size();
    // Steps of 13 cut the archive at many places: one of 400 bytes is tried with 0, 13 and so on
    // up to 390. The call after the loop adds 399, where just the last byte doesn't fit.
    for (size_t bytes = 0; bytes < whole; bytes += 13)
      expectFailure(query, bytes);
    expectFailure(query, whole - 1);
  }
  Host::SetLogFiles({directory / "large.log"});
  expectFailure({LogForm::ServiceLogs}, 4096);
}

// The kernel gives the peak resident size in kB, and the shift makes it bytes: 5120 becomes
// 5,242,880. stoul skips the blanks before the number and stops at the unit.
size_t PeakMemory() {
  const std::string status = ReadFile("/proc/self/status");
  return std::stoul(status.substr(status.find("VmHWM:") + 6)) << 10;
}

TEST_F(Collection, ServiceLogsStream) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's own memory would be measured";
#endif
  WriteFile(directory / "sparse.log", "");
  // Growing the empty file leaves a hole that reads as 200 MiB of zeros.
  std::filesystem::resize_file(directory / "sparse.log", 200 << 20);
  Host::SetLogFiles({directory / "sparse.log"});
  LiveModule live(logs);

  WriteFile("/proc/self/clear_refs", "5"); // Starts the peak anew.
  const size_t before = PeakMemory();
  const size_t archiveSize = live.File({LogForm::ServiceLogs}).size();
  // The answer itself is held in memory, so the bound grows with the archive. With a small archive
  // it stays near 32 MiB, which a module that read all 200 MiB at once would exceed.
  EXPECT_LT(PeakMemory() - before, (32 << 20) + 4 * archiveSize);
}

TEST_F(Collection, EightThreadsOfEverythingOverRepeatedLoadsLeaveNothing) {
  constexpr uint32_t Threads = 8;
  const auto messageOf = [](uint32_t job) { return std::u16string(20'000, static_cast<char16_t>(u'a' + job)); };
  for (uint32_t job = 0; job < Threads; ++job)
    logs.Add({JobRow(job, 1, messageOf(job)), JobRow(job, 2, u"end")});
  const std::string serviceLog = Noise(100'000);
  WriteFile(directory / "agent.log", serviceLog);
  Host::SetLogFiles({directory / "agent.log"});
  Host::SetAdministrator(true);

  // The clear command gets a log of its own, so that the others' answers stay known.
  Host::LogStore scratchLogs(directory / "scratch.db");
  Host::StandardComponents scratch;
  scratch.SetLogs(scratchLogs);

  std::jthread([] {}).join(); // A sanitizer starts a thread of its own with the first one.
  // Counted once both stores are open, since they stay open until after the final comparison.
  const size_t descriptors = CountOpenDescriptors();
  const size_t threads = CountThreads();
  for (int load = 0; load < 4; ++load) {
    {
      LiveModule live(logs);
      auto& select = Host::FindFactory(live.module, live.components, Tools::Log::SelectCommandId);
      auto& clear = Host::FindFactory(live.module, live.components, Tools::Log::ClearCommandId);
      auto& configure = Host::FindFactory(live.module, live.components, Tools::Log::ConfigureCommandId);

      const auto step = [&](uint32_t job, uint32_t kind) {
        LogViewManagement::RowSelection selection;
        selection.Filter.JobID = NumberedGuid(job);
        if (kind == 0) {
          ExpectText(live, {.activities = {NumberedGuid(job)}}, TextLines({messageOf(job), u"end"}));
        } else if (kind == 1) {
          EXPECT_TRUE(Unzip(live.File({LogForm::ServiceLogs})) == (FileTree{{"agent.log", serviceLog}}));
        } else if (kind == 2) {
          const auto result =
              Host::RunCommand(*Host::CreateCommand(select, *Host::MakeSelectArgument(selection)), live.components);
          EXPECT_EQ(GetValue<uint32_t>(GetRequiredProperty(*result, "TotalRows").unit()), 2U);
        } else if (kind == 3) {
          Host::RunCommand(*Host::CreateCommand(clear, *Nil()), scratch);
          Host::RunCommand(*Host::CreateCommand(configure, *Value(u"level")), live.components);
        } else {
          // Asking for severity 3 is an error with two codes, unlike a selection that merely
          // matches no rows, which gives none.
          EXPECT_EQ(live.Request({.activities = {NumberedGuid(job)}, .severities = {3}}).codes,
                    (Codes{0x24E0002, 0x24E0004}));
        }
      };
      // Declared last in this scope, so its destructor joins the threads before step, the
      // factories and the module they use go away.
      std::vector<std::jthread> workers;
      // Each thread starts at another kind and its ten turns run each of the five twice: job 7
      // begins with kind 2. So different kinds overlap.
      for (uint32_t job = 0; job < Threads; ++job) {
        workers.emplace_back([&step, job] {
          for (uint32_t turn = 0; turn < 10; ++turn)
            step(job, (job + turn) % 5);
        });
      }
    }
    // RTLD_NOLOAD gives a handle only if the module is still loaded, so null shows that it was
    // really unloaded and the next round starts afresh.
    ASSERT_EQ(dlopen(MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
  }
  EXPECT_EQ(CountOpenDescriptors(), descriptors);
  // A joined thread leaves the kernel's list a moment later.
  for (int tries = 0; tries < 100'000 && CountThreads() != threads; ++tries)
    std::this_thread::yield();
  // The wait above is bounded, so a thread left behind fails here instead of hanging the test.
  EXPECT_EQ(CountThreads(), threads);
}

} // namespace
