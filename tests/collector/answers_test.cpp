/*
 * Checks what the log collector answers for each class of selector, from entries in a unit to text
 * files and zip archives. Most tests put rows or log file paths into the simulated host, run a
 * request through the fixture's Collect and compare the kept answers with units or file trees
 * built here. Others drive the text output, the log file reader or the temporary archive directly.
 * Several also check what must not remain afterwards, such as temporary directories or texts of
 * the logging library that were not given back.
 */
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "core/common/unix/safe_close.h"
#include "enterprise/common/logging/dml/application_logs.h"
#include "enterprise/common/logging/dml/log_records.h"
#include "enterprise/common/logging/dml/output_format.h"
#include "enterprise/common/logging/dml/temporary_archive.h"
#include "enterprise/common/por/util/value_access.h"
#include "host/components/log_query.h"
#include "host/runtime/settings.h"
#include "tests/collector/collector_fixture.h"
#include "tests/support/archive_judges.h"
#include "tests/support/failing_threads.h"
#include "tests/support/temporary_archives.h"
#include "tests/support/trace_log.h"
#include "tests/support/unit_matchers.h"

namespace {

using namespace Testing;

// Builds the unit that an activity log is expected to be. The traits belong to the comparison, so
// the key's trait and the class name are added here as well.
UnitPtr Log(UnitPtr activity, UnitPtr startDate, UnitPtr endDate, UnitPtr entries) {
  return WithTrait(Composite({{"Activity", WithTrait(std::move(activity), "PrimaryKey")},
                              {"StartDate", std::move(startDate)},
                              {"EndDate", std::move(endDate)},
                              {"Entries", std::move(entries)}}),
                   "Is", u"Logging::ActivityLog");
}

// Both dates are 0 whatever the times of the rows, because the collector does not derive them from
// the entries.
UnitPtr Answer(uint32_t job, std::initializer_list<NamedUnit> entries) {
  return Log(Value(NumberedGuid(job)), Value(int64_t{0}), Value(int64_t{0}), Composite(entries));
}

// Code and severity are fixed at the values that the rows made by JobRow lead to.
UnitPtr Entry(int64_t time, const char16_t* message) {
  return WithTrait(Composite({{"Code", 0U}, {"Severity", 1U}, {"Message", message}, {"Timestamp", time}}), "Is",
                   u"Logging::LogEntry");
}

TEST(LogRecords, AreRegisteredAndDeclareEveryPropertyUnset) {
  std::vector<std::string> names;
  for (const auto& type : Por::GetRegisteredPlainTypes())
    names.push_back(Common::ToUtf8(type.first));
  // The order is part of the check, and it is alphabetical.
  EXPECT_THAT(names,
              testing::ElementsAre("Logging::ActivityLog", "Logging::ActivityLogFile", "Logging::ActivityLogZipFile",
                                   "Logging::ApplicationLogZipFile", "Logging::LogEntry", "Logging::LogEntryFilter"));

  // An unset property still has a value of its type, and the trait "Nil" is what marks it as
  // unset.
  const auto unset = [](auto value) { return WithTrait(std::move(value), "Nil"); };
  UnitPtr expected = Log(unset(Common::Guid()), unset(int64_t{0}), unset(int64_t{0}), unset(Nil()));
  // A derived class adds its name to those of its bases, so the zip file carries three "Is"
  // traits, the most derived one last.
  expected = WithTrait(WithTrait(std::move(expected), "Is", u"Logging::ActivityLogFile"), "Is",
                       u"Logging::ActivityLogZipFile");
  const Logging::ActivityLogZipFile object(Por::GetDefaultUnitFactory());
  EXPECT_TRUE(IsSameUnit(object.Clone(), expected));
  EXPECT_TRUE(Por::Util::AreUnitsEqual(object.DefaultValue(), *expected));
}

using Answers = CollectorFixture;

TEST_F(Answers, ComeOnePerJobInGuidOrder) {
  // Job 2 comes first and in two pieces. The answers are still job 1 and then job 2, whose rows at
  // 10 and 30 become its entries 0 and 1.
  logs.rows = {JobRow(2, 10, u"b1"), JobRow(1, 20, u"ab"), JobRow(2, 30, u"")};
  // A class that the collector does not know is answered in the plain form, with entries.
  ASSERT_EQ(Collect(Selector(u"Some::OtherClass")), Codes{});
  ASSERT_EQ(answers.units.size(), 2U);
  EXPECT_TRUE(IsSameUnit(answers.units[0], Answer(1, {{"00000000", Entry(20, u"ab")}})));
  EXPECT_TRUE(IsSameUnit(answers.units[1], Answer(2, {{"00000000", Entry(10, u"b1")}, {"00000001", Entry(30, u"")}})));

  ASSERT_EQ(Collect(Selector(u"Logging::ActivityLogFile")), Codes{});
  ASSERT_EQ(answers.units.size(), 2U);
  // The row's two letters take four bytes, low byte first, and the end of the line takes four
  // more.
  const Por::Blob line{0x61, 0, 0x62, 0, 0x0D, 0, 0x0A, 0};
  EXPECT_TRUE(
      IsSameUnit(answers.units[0], WithTrait(Answer(1, {{"00000000", line}}), "Is", u"Logging::ActivityLogFile")));
  EXPECT_EQ(Host::FileContentOf(*answers.units[1]), TextLines({u"b1", u""}));
}

// A host may bring any units, such as a client's U+D800 written as CESU-8 and decoded unit by unit. Every answer
// stays valid UTF-16, or a strict reader drops the rows that follow: a unit without its partner becomes U+FFFD.
TEST_F(Answers, SayEveryLoneSurrogateAsTheReplacementCharacter) {
  const std::u16string high(1, u'\xD800');
  const std::u16string low(1, u'\xDC00');
  const std::u16string pair = u"\U0001F4BE";
  // The third row shows that a whole pair survives next to a lone unit. In the last, a high unit
  // stands before a complete pair, so it must be replaced without taking the pair's first half
  // with it. The literal is split before "d", which would otherwise be read as part of the
  // hexadecimal escape.
  logs.rows = {JobRow(1, 0, u"a" + high + u"b"), JobRow(1, 1, low + high), JobRow(1, 2, pair + high),
               JobRow(1, 3,
                      Host::DecodeUtf8("c\xED\xA0\x80"
                                       "d")),
               JobRow(1, 4, high + pair + low)};
  // Each lone unit gives one replacement character, so the reversed pair of the second row gives
  // two.
  const std::string text =
      TextLines({u"a\uFFFDb", u"\uFFFD\uFFFD", pair + u"\uFFFD", u"c\uFFFDd", u"\uFFFD" + pair + u"\uFFFD"});

  ASSERT_EQ(Collect(Selector(u"Logging::ActivityLogFile")), Codes{});
  EXPECT_EQ(Host::FileContentOf(*answers.units.at(0)), text);
  ASSERT_EQ(Collect(Selector(u"Logging::ActivityLogZipFile")), Codes{});
  EXPECT_EQ(Unzip(Host::FileContentOf(*answers.units.at(0))), (FileTree{{"activity_log.txt", text}}));
  // The text file, the archive and the entries are checked separately, since each is a different
  // form of answer.
  ASSERT_EQ(Collect(Selector()), Codes{});
  const Por::View::Unit& entries = Por::Util::GetRequiredProperty(*answers.units.at(0), "Entries").unit();
  const Por::View::Unit& first = Por::Util::GetRequiredProperty(entries, "00000000").unit();
  EXPECT_EQ(Por::Util::GetValue<std::u16string>(Por::Util::GetRequiredProperty(first, "Message").unit()), u"a\uFFFDb");
}

TEST_F(Answers, EntriesAreNumberedInHexadecimal) {
  // Each time equals the row's index, so a timestamp tells which row an entry came from. Seventeen
  // rows are the fewest that reach index 16, where the second digit changes: 10 is "0000000A" and
  // 16 is "00000010".
  for (int64_t time = 0; time < 17; ++time)
    logs.rows.push_back(JobRow(1, time, u""));
  ASSERT_EQ(Collect(Selector()), Codes{});
  const auto member = [](const Por::View::Unit& unit, const Por::Name& name) -> const Por::View::Unit& {
    return Por::Util::GetRequiredProperty(unit, name).unit();
  };
  const Por::View::Unit& entries = member(*answers.units.at(0), "Entries");
  EXPECT_EQ(Por::Util::GetValue<int64_t>(member(member(entries, "0000000A"), "Timestamp")), 10);
  EXPECT_EQ(Por::Util::GetValue<int64_t>(member(member(entries, "00000010"), "Timestamp")), 16);
}

TEST_F(Answers, TextBeyondTheMemoryFilesLimitFails) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "fills a gigabyte, which a sanitizer multiplies";
#endif
  // 32 << 20 letters of two bytes are 64 MiB, so sixteen rows make 1 GiB, and their line ends go
  // beyond it.
  const LogViewManagement::LogRow row = JobRow(1, 0, std::u16string(32 << 20, u'x'));
  const auto output = Logging::MakeTextFileOutput(Por::GetDefaultUnitFactory());
  const auto writeGigabyte = [&] {
    for (int count = 0; count < 16; ++count)
      output->Write(row);
  };
  // Nothing but Write is called, so the failure has to come out of a write and not wait for the
  // file to be finished.
  EXPECT_EQ(CodesOf(Thrown(writeGigabyte)), Codes{0x40004});
}

TEST_F(Answers, ServiceLogsLeaveOutWhatCannotBeRead) {
  const TemporaryDirectory directory;
  WriteFile(directory / "a.log", std::string(10'000, 'a'));
  // On Linux the backslashes are part of one file name in this directory. The archive must still
  // call the file "empty.log", and keep it although it has no content.
  WriteFile(directory / "C:\\logs\\empty.log", "");
  ASSERT_EQ(mkfifo((directory / "fifo").c_str(), 0600), 0);
  // Besides the two good files there are a missing one, a FIFO that has no writer, a directory, a
  // device that never ends and a file whose first read fails. None of them may fail the request or
  // block it.
  Host::SetLogFiles({directory / "missing.log", directory / "a.log", directory / "fifo", directory.Path(), "/dev/zero",
                     "/proc/self/mem", directory / "C:\\logs\\empty.log"});

  // The selector names both archive classes, and the service logs win over the activity log.
  ASSERT_EQ(Collect(WithTrait(Selector(u"Logging::ActivityLogZipFile"), "Is", u"Logging::ApplicationLogZipFile")),
            Codes{});
  ASSERT_EQ(answers.units.size(), 1U);
  // Service logs belong to no job, so the answer has the empty id although the selector asks for a
  // job.
  EXPECT_EQ(Host::ActivityOf(*answers.units[0]), Common::Guid());
  EXPECT_EQ(Unzip(Host::FileContentOf(*answers.units[0])),
            (FileTree{{"a.log", std::string(10'000, 'a')}, {"empty.log", ""}}));
  EXPECT_EQ(Host::CountUnfreedLoggingTexts(), 0U);
}

TEST_F(Answers, ServiceLogsEndAtAPropertyThatCannotBeRead) {
  const TemporaryDirectory directory;
  for (const char* name : {"0.log", "1.log", "2.log"})
    WriteFile(directory / name, name);
  Host::SetLogFiles({directory / "0.log", directory / "1.log", directory / "2.log"});
  const auto archiveWithout = [&](const char* property) {
    Host::SetFailingLogProperty(property);
    EXPECT_EQ(Collect(Selector(u"Logging::ApplicationLogZipFile")), Codes{});
    // Copied, because the next Collect discards the answers.
    return std::string(Host::FileContentOf(*answers.units.at(0)));
  };

  // The list ends at the first path that cannot be read, so 2.log is missing too, although its own
  // property is readable.
  EXPECT_EQ(Unzip(archiveWithout("log-file-1")), (FileTree{{"0.log", "0.log"}}));
  // An unreadable count means no logs, not an error. A zip archive that begins with its end record
  // has no entries.
  EXPECT_THAT(archiveWithout("number-of-logs"), testing::StartsWith("PK\5\6"));
  EXPECT_EQ(Host::CountUnfreedLoggingTexts(), 0U);
}

// A log path that names a link counts, but whatever it leads to is looked at before it is opened, and only a regular
// file is. A second thread keeps replacing the file behind the links with a FIFO and back. The system tells of every
// open of the FIFO, as it would of a device's, which has effects of its own; a request that opened it and waited for
// a writer would never end, so it is given a bounded time, and then freed by opening the FIFO for writing.
TEST_F(Answers, ServiceLogSwappedForAFifoIsNeverOpened) {
  constexpr int Rounds = 40;
  constexpr int Links = 16;
  const std::string content = "service log\n";
  const TemporaryDirectory directory;
  WriteFile(directory / "log", content);
  ASSERT_EQ(mkfifo((directory / "fifo").c_str(), 0600), 0);
  // Not blocking, so that the read at the end of the test returns at once when there was no event.
  const Common::Descriptor opens(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  ASSERT_GE(inotify_add_watch(opens.Get(), (directory / "fifo").c_str(), IN_OPEN), 0);
  // A second hard link to the log, which the swapper replaces while "log" and "fifo" themselves
  // stay in place.
  ASSERT_EQ(link((directory / "log").c_str(), (directory / "swapped").c_str()), 0);
  std::vector<std::string> paths;
  for (int index = 0; index < Links; ++index) {
    paths.push_back(directory / ("link-" + std::to_string(index)));
    ASSERT_EQ(symlink("swapped", paths.back().c_str()), 0);
  }
  Host::SetLogFiles(paths);

  // Declared after the directory, so that leaving the test, even through a failed assertion, stops
  // and joins the thread before the directory goes.
  const std::jthread swapper([&](const std::stop_token& stop) {
    const std::string next = directory / "next";
    const std::string swapped = directory / "swapped";
    while (!stop.stop_requested()) {
      // The FIFO has to come first, since "swapped" starts out as the log. Renaming one link of a
      // file over another link of the same file does nothing, so "next" would stay behind and the
      // following link call would fail.
      for (const char* item : {"fifo", "log"}) {
        // A rename replaces its target in one step, so "swapped" exists at every moment and a
        // request meets either the log or the FIFO.
        if (link((directory / item).c_str(), next.c_str()) != 0 || rename(next.c_str(), swapped.c_str()) != 0) {
          ADD_FAILURE() << "cannot swap in " << item << ": " << std::strerror(errno);
          return;
        }
      }
    }
  });
  int read = 0;
  for (int round = 0; round < Rounds; ++round) {
    auto request = std::async(std::launch::async, [&] { return Collect(Selector(u"Logging::ApplicationLogZipFile")); });
    if (request.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "round " << round << ": the request blocked";
      while (request.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        // Without a reader this open fails at once, so it succeeds only while the request has the
        // FIFO open. It is repeated because the request may get stuck again at a later link.
        if (const int writer = open((directory / "fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); writer >= 0)
          close(writer);
      }
    }
    ASSERT_EQ(request.get(), Codes{});
    ASSERT_EQ(answers.units.size(), 1U);
    const std::string archive(Host::FileContentOf(*answers.units[0]));
    if (archive.starts_with("PK\5\6"))
      continue; // Every log was left out.
    for (const auto& [name, logged] : Unzip(archive)) {
      // A log that made it into the archive must be complete, since a swap may decide whether a
      // file is read but not how much of it.
      ASSERT_EQ(logged, content) << "round " << round << ", " << name;
      ++read;
    }
  }
  // Both ways were taken, or the swap proved nothing.
  EXPECT_GT(read, 0);
  // 40 rounds of 16 links could give at most 640 logs. Reaching that would mean that no request
  // ever met the FIFO.
  EXPECT_LT(read, Rounds * Links);
  inotify_event event;
  // With no event queued, the read fails. Any event would be an open of the FIFO.
  EXPECT_EQ(::read(opens.Get(), &event, sizeof event), -1) << "the FIFO was opened";
}

// The file name is what follows the last '/' or '\\'. An entry without a name would make the archive unreadable, so
// that file is left out, and the others are answered.
TEST_F(Answers, ServiceLogWhoseNameComesToNothingIsLeftOut) {
  const TemporaryDirectory directory;
  WriteFile(directory / "0.log", "kept");
  WriteFile(directory / "unnamed\\", "left out");
  WriteFile(directory / "2.log", "kept too");
  Host::SetLogFiles({directory / "0.log", directory / "unnamed\\", directory / "2.log"});
  ASSERT_EQ(Collect(Selector(u"Logging::ApplicationLogZipFile")), Codes{});
  EXPECT_EQ(Unzip(Host::FileContentOf(*answers.units.at(0))), (FileTree{{"0.log", "kept"}, {"2.log", "kept too"}}));
  // Leaving a file out must not leave the temporary directory behind either.
  EXPECT_THAT(TemporaryArchives(), testing::IsEmpty());
}

TEST(ServiceLog, ThatBreaksOffMidwayIsAFailure) {
  // Plays a file that delivers `left` bytes and then fails with EIO. It never returns 0, which
  // would look like a proper end of the file.
  const auto readUntilBroken = [](void* cookie, char* buffer, size_t size) -> ssize_t {
    size_t& left = *static_cast<size_t*>(cookie);
    size = std::min(size, left);
    left -= size;
    std::fill_n(buffer, size, 'x');
    errno = EIO;
    return size != 0 ? static_cast<ssize_t>(size) : -1;
  };
  // Inside the first chunk, between two, and inside a later one.
  for (size_t left : {100, 8192, 10'000}) {
    SCOPED_TRACE(left);
    FILE* stream = fopencookie(&left, "r", {readUntilBroken, nullptr, nullptr, nullptr});
    Logging::TemporaryArchive archive;
    // Bytes already taken do not excuse the error. The stream remains the caller's, which closes
    // it below.
    EXPECT_EQ(Thrown([&] { Logging::AddLogFile(archive, stream, "broken.log"); }).Code(), 0x40001U);
    std::fclose(stream);
  }
}

TEST_F(Answers, AnArchiveThatCannotBeStartedFailsTheRequest) {
  // Makes the creation of threads fail for as long as it lives, and an archive cannot be started
  // without one.
  const FailingThreads failing;
  EXPECT_NE(Collect(Selector(u"Logging::ActivityLogZipFile")), Codes{});
  EXPECT_TRUE(answers.units.empty());
  EXPECT_THAT(TemporaryArchives(), testing::IsEmpty());
  // Whatever was traced as an assertion has to come from the thread that could not be created.
  EXPECT_THAT(TakeAssertions(), testing::Each(testing::HasSubstr("pthread_create")));
}

TEST(TemporaryArchive, IsPrivateAndGoesAlsoWhenAbandoned) {
  // With an empty mask, the permissions seen below are the archive's own choice and not the work
  // of the mask.
  const mode_t usualMask = umask(0);
  {
    Logging::TemporaryArchive archive;
    // The entry is begun but never finished, so the end of the scope abandons the archive midway.
    ASSERT_EQ(CodesOf(archive.BeginEntry(u"secret")), Codes{});
    archive.Write("x", 1);
    const auto directories = TemporaryArchives();
    ASSERT_EQ(directories.size(), 1U);
    EXPECT_EQ(status(directories[0]).permissions(), std::filesystem::perms::owner_all);
    EXPECT_EQ(ListDirectory(directories[0]).size(), 1U);
  }
  umask(usualMask);
  EXPECT_THAT(TemporaryArchives(), testing::IsEmpty());
}

} // namespace
