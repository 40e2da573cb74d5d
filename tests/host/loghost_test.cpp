#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <signal.h>

#include <chrono>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/components/log_store.h"
#include "tests/support/archive_judges.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_rows.h"
#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace Testing;
using testing::HasSubstr;
using testing::StartsWith;
using Arguments = std::vector<std::string>;

class Loghost : public testing::Test {
protected:
  ProcessResult Run(Arguments arguments) {
    arguments.insert(arguments.begin(), {LOGHOST_PATH, "--db", database});
    return RunProcess(arguments);
  }

  nlohmann::json RunForJson(const Arguments& arguments) {
    const ProcessResult run = Run(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return nlohmann::json::parse(run.out);
  }

  TemporaryDirectory directory;
  const std::string database = directory / "logs.db";
};

TEST_F(Loghost, ListsTheAddonsInTheOrderOfHandOver) {
  EXPECT_EQ(Run({"--log-file", "a", "--log-file", "b", "addons"}).out,
            "Tol::PlainTypesAddon\nCommand addon for log selection\nCommand addon for log cleanup\n"
            "Command addon for log configure\nLogging::DmlProviderAddon\n");
}

TEST_F(Loghost, SelectsAndClears) {
  const nlohmann::json nothing = {{"Rows", nlohmann::json::array()}, {"TotalRows", 0}};
  EXPECT_EQ(RunForJson({"select"}), nothing);
  Host::LogStore(database).Add({FullRow(1), FullRow(2), FullRow(3), FullRow(4), RowAt(-7, u"bare")});

  const std::string jobs =
      FullRow(1).JobID.ToString() + ',' + FullRow(2).JobID.ToString() + ',' + FullRow(3).JobID.ToString();
  const nlohmann::json page =
      RunForJson({"select", "--filter", "JobIds=" + jobs, "--filter", "StartDate=-1", "--filter", "FullLineOutput=true",
                  "--descending", "--offset", "1", "--limit", "1"});
  EXPECT_EQ(page.at("TotalRows"), 3);
  ASSERT_EQ(page.at("Rows").size(), 1u);
  const nlohmann::json& row = page.at("Rows").at(0);
  EXPECT_EQ(row.size(), 20u);
  EXPECT_EQ(row.at("Message"), Host::EncodeUtf8(FullRow(2).Message));
  EXPECT_EQ(row.at("TaskID"), FullRow(2).TaskID.ToString());
  EXPECT_EQ(row.at("PureDebugTrace"), true);
  EXPECT_EQ(row.at("OriginalError").at("Message"), "Injected failure");
  EXPECT_EQ(row.at("OriginalError").at("Causes").at(1).at("Parameters").at("code"), ENOSPC);

  const nlohmann::json bare = RunForJson({"select", "--filter", "TaskName=", "--filter", "Code=0x0"}).at("Rows").at(0);
  EXPECT_EQ(bare.at("Time"), -7);
  EXPECT_EQ(bare.at("OriginalError"), nullptr);

  EXPECT_EQ(Run({"clear"}).exitCode, 0);
  EXPECT_EQ(RunForJson({"select"}), nothing);
}

// What select and collect plain print, byte for byte, for every kind of column and text that a row may hold.
TEST_F(Loghost, PrintsRowsAsTheyArePinned) {
  const std::pair<uint32_t, std::u16string> severitiesAndTexts[] = {
      {0, u""},
      {1, u"\"\\/\b\f\n\r\t\x01\x1f\x7f"},
      {2, std::u16string(u"nul\0inside", 10) + u"\U0001F4BE\u00E9\u4E2D"},
      {4, u"lone \xD800 surrogate \xDC00"},
  };
  LogViewManagement::LogRows rows = {FullRow(1)};
  for (const auto& [severity, text] : severitiesAndTexts) {
    LogViewManagement::LogRow row = JobRow(7, -1 - static_cast<int64_t>(rows.size()), text);
    row.Severity = severity;
    row.TaskName = text;
    row.Code = 0xFFFFFFFF;
    row.InstanceType = severity;
    rows.push_back(row);
  }
  rows.back().Time = std::numeric_limits<int64_t>::min();
  Host::LogStore(database).Add(rows);
  Host::Sqlite::Database(database).Execute(
      "UPDATE log_rows SET MachineName = CAST('blob' AS BLOB), Category = CAST(x'4E69FF' AS TEXT) WHERE Severity = 1");

  const ProcessResult select = Run({"select"});
  EXPECT_EQ(select.err, "");
  EXPECT_EQ(
      select.out,
      R"pin({"Rows":[)pin"
      R"pin({"ActivityName":"","ActivityType":"00000000-0000-0000-0000-000000000000","Category":"","Code":4294967295,"InstanceID":"00000000-0000-0000-0000-000000000000","InstanceName":"","InstanceType":4,"JobID":"00000007-ABCD-4EF0-0102-030405060708","MachineID":"00000000-0000-0000-0000-000000000000","MachineName":"","Message":"lone ��� surrogate ���","OriginalError":null,"PolicyID":"00000000-0000-0000-0000-000000000000","PolicyName":"","PureDebugTrace":false,"Severity":4,"TaskID":"00000000-0000-0000-0000-000000000000","TaskName":"lone ��� surrogate ���","TaskOwner":"","Time":-9223372036854775808},)pin"
      R"pin({"ActivityName":"","ActivityType":"00000000-0000-0000-0000-000000000000","Category":"","Code":4294967295,"InstanceID":"00000000-0000-0000-0000-000000000000","InstanceName":"","InstanceType":2,"JobID":"00000007-ABCD-4EF0-0102-030405060708","MachineID":"00000000-0000-0000-0000-000000000000","MachineName":"","Message":"nul\u0000inside💾é中","OriginalError":null,"PolicyID":"00000000-0000-0000-0000-000000000000","PolicyName":"","PureDebugTrace":false,"Severity":2,"TaskID":"00000000-0000-0000-0000-000000000000","TaskName":"nul\u0000inside💾é中","TaskOwner":"","Time":-4},)pin"
      R"pin({"ActivityName":"","ActivityType":"00000000-0000-0000-0000-000000000000","Category":"Ni�","Code":4294967295,"InstanceID":"00000000-0000-0000-0000-000000000000","InstanceName":"","InstanceType":1,"JobID":"00000007-ABCD-4EF0-0102-030405060708","MachineID":"00000000-0000-0000-0000-000000000000","MachineName":"blob","Message":"\"\\/\b\f\n\r\t\u0001\u001f","OriginalError":null,"PolicyID":"00000000-0000-0000-0000-000000000000","PolicyName":"","PureDebugTrace":false,"Severity":1,"TaskID":"00000000-0000-0000-0000-000000000000","TaskName":"\"\\/\b\f\n\r\t\u0001\u001f","TaskOwner":"","Time":-3},)pin"
      R"pin({"ActivityName":"","ActivityType":"00000000-0000-0000-0000-000000000000","Category":"","Code":4294967295,"InstanceID":"00000000-0000-0000-0000-000000000000","InstanceName":"","InstanceType":0,"JobID":"00000007-ABCD-4EF0-0102-030405060708","MachineID":"00000000-0000-0000-0000-000000000000","MachineName":"","Message":"","OriginalError":null,"PolicyID":"00000000-0000-0000-0000-000000000000","PolicyName":"","PureDebugTrace":false,"Severity":0,"TaskID":"00000000-0000-0000-0000-000000000000","TaskName":"","TaskOwner":"","Time":-2},)pin"
      R"pin({"ActivityName":"ActivityName119 '\"é💾","ActivityType":"00000076-ABCD-4EF0-0102-030405060708","Category":"Category114 '\"é💾","Code":112,"InstanceID":"0000006B-ABCD-4EF0-0102-030405060708","InstanceName":"InstanceName109 '\"é💾","InstanceType":108,"JobID":"00000068-ABCD-4EF0-0102-030405060708","MachineID":"0000006E-ABCD-4EF0-0102-030405060708","MachineName":"MachineName111 '\"é💾","Message":"Message115 '\"é💾","OriginalError":{"Causes":[{"Code":262148,"Message":"Injected failure","Parameters":{"$module":"zentoria_glxa64_42582"}},{"Code":65521,"Message":"No space left on device","Parameters":{"$module":"zentoria_glxa64_42582","code":28}}],"Code":120,"Message":"Injected failure","Parameters":{"$module":"zentoria_glxa64_42582"}},"PolicyID":"00000069-ABCD-4EF0-0102-030405060708","PolicyName":"PolicyName106 '\"é💾","PureDebugTrace":true,"Severity":113,"TaskID":"00000065-ABCD-4EF0-0102-030405060708","TaskName":"TaskName102 '\"é💾","TaskOwner":"TaskOwner103 '\"é💾","Time":116}],"TotalRows":5})pin"
      "\n");
  // An answer of the module holds U+FFFD for each lone surrogate; select prints one for each of its three bytes.
  const ProcessResult plain = Run({"collect", "plain", "--activity", NumberedGuid(7).ToString()});
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(
      plain.out,
      R"pin({"Activity":)pin"
      R"pin("00000007-ABCD-4EF0-0102-030405060708","EndDate":0,"Entries":{)pin"
      R"pin("00000000":{"Code":4294967295,"Message":"lone � surrogate �","Severity":4,"Timestamp":-9223372036854775808},)pin"
      R"pin("00000001":{"Code":4294967295,"Message":"nul\u0000inside💾é中","Severity":2,"Timestamp":-4},)pin"
      R"pin("00000002":{"Code":4294967295,"Message":"\"\\/\b\f\n\r\t\u0001\u001f","Severity":1,"Timestamp":-3},)pin"
      R"pin("00000003":{"Code":4294967295,"Message":"","Severity":0,"Timestamp":-2}},"StartDate":0})pin"
      "\n");
}

TEST_F(Loghost, CollectsEachForm) {
  Host::LogStore(database).Add({JobRow(1, 10, u"a"), JobRow(2, 20, u"b"), JobRow(2, 30, u"late")}, NumberedGuid(9));
  const std::string first = NumberedGuid(1).ToString();
  const std::string second = NumberedGuid(2).ToString();

  const nlohmann::json plain =
      RunForJson({"collect", "plain", "--activity", second, "--from", "30", "--severity", "1"});
  EXPECT_EQ(plain.at("Activity"), second);
  EXPECT_EQ(plain.at("Entries"),
            R"({"00000000": {"Code": 0, "Message": "late", "Severity": 1, "Timestamp": 30}})"_json);

  EXPECT_EQ(Run({"collect", "text", "--activity", first, second, "--to", "20", "--out", directory / "text"}).err, "");
  EXPECT_THAT(ListDirectory(directory / "text"), testing::ElementsAre(first + ".txt", second + ".txt"));
  EXPECT_EQ(ReadFile(directory / "text" / (second + ".txt")), TextLines({u"b"}));

  const std::string archive = directory / "answer.zip";
  EXPECT_EQ(Run({"collect", "zip", "--activity", NumberedGuid(9).ToString(), "--recursive", "--out", archive}).err, "");
  EXPECT_EQ(Extract(Judge::Unzip, archive), (FileTree{{"activity_log.txt", TextLines({u"a", u"b", u"late"})}}));

  WriteFile(directory / "agent.log", "started");
  EXPECT_EQ(Run({"--log-file", directory / "agent.log", "collect", "service-logs", "--out", archive}).err, "");
  EXPECT_EQ(Extract(Judge::Unzip, archive), (FileTree{{"agent.log", "started"}}));
}

TEST_F(Loghost, WritesMoreTextFilesThanItMayHaveOpen) {
  LogViewManagement::LogRows rows;
  for (uint32_t job = 0; job < 40; ++job)
    rows.push_back(JobRow(job, 0, u"row"));
  Host::LogStore(database).Add(rows, NumberedGuid(99));

  const ProcessResult run =
      RunProcess({"/bin/sh", "-c", R"(ulimit -n 32 && exec "$0" "$@")", LOGHOST_PATH, "--db", database, "collect",
                  "text", "--activity", NumberedGuid(99).ToString(), "--recursive", "--out", directory / "text"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ListDirectory(directory / "text").size(), rows.size());
}

TEST_F(Loghost, FailedCollectionLeavesTheOutputAsItWas) {
  Host::LogStore(database).Add({JobRow(1, 10, u"fits"), JobRow(2, 20, std::u16string(100'000, u'x'))});
  const std::string first = NumberedGuid(1).ToString();
  const TemporaryDirectory out;
  WriteFile(out / (first + ".txt"), "precious");

  const ProcessResult refused =
      Run({"collect", "zip", "--activity", first, "--severity", "3", "--out", out / (first + ".txt")});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.err, testing::MatchesRegex("0x24E0002 [^\n]*\ncaused by 0x24E0004 [^\n]*\n"));

  EXPECT_THAT(Run({"collect", "text", "--activity", first, "--out", out / (first + ".txt")}).err,
              testing::MatchesRegex("0x7F0009 [^\n]*\ncaused by [^\n]*Not a directory\n"));

  // The first answer can be written, the second cannot.
  const FileSizeLimit limit(100'000);
  const ProcessResult cut =
      Run({"collect", "text", "--activity", first, NumberedGuid(2).ToString(), "--out", out.Path()});
  EXPECT_EQ(cut.exitCode, 1);
  EXPECT_THAT(cut.err, HasSubstr("File too large"));
  EXPECT_THAT(ListDirectory(out.Path()), testing::ElementsAre(first + ".txt"));
  EXPECT_EQ(ReadFile(out / (first + ".txt")), "precious");
}

// A target that is a mount point cannot be renamed over, so the commit of the later file is refused.
TEST_F(Loghost, RefusedCommitLeavesEveryFileAsItWas) {
  if (geteuid() != 0)
    GTEST_SKIP() << "Only root may mount over a file";
  Host::LogStore(database).Add({JobRow(1, 10, u"one"), JobRow(2, 20, u"two")});
  const std::string first = NumberedGuid(1).ToString();
  const std::string second = NumberedGuid(2).ToString();
  const TemporaryDirectory out;
  WriteFile(out / (first + ".txt"), "old one");
  WriteFile(out / (second + ".txt"), "old two");
  WriteFile(directory / "cover", "cover");

  const ProcessResult run =
      RunProcess({"unshare", "--mount", "/bin/sh", "-c", R"(mount --bind "$0" "$1" && shift && exec "$@")",
                  directory / "cover", out / (second + ".txt"), LOGHOST_PATH, "--db", database, "collect", "text",
                  "--activity", first, second, "--out", out.Path()});
  if (run.err.find("mount") != std::string::npos || run.err.find("unshare") != std::string::npos)
    GTEST_SKIP() << "Cannot mount here: " << run.err;
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, HasSubstr("busy"));
  EXPECT_THAT(ListDirectory(out.Path()), testing::ElementsAre(first + ".txt", second + ".txt"));
  EXPECT_EQ(ReadFile(out / (first + ".txt")), "old one");
  EXPECT_EQ(ReadFile(out / (second + ".txt")), "old two");
}

TEST_F(Loghost, TerminatedCollectionLeavesNoStageBehind) {
  std::vector<std::string> arguments = {LOGHOST_PATH, "--db", database, "collect", "text", "--activity"};
  LogViewManagement::LogRows rows;
  for (uint32_t job = 1; job <= 20; ++job) {
    for (int row = 0; row < 200; ++row)
      rows.push_back(JobRow(job, row, std::u16string(5'000, u'x')));
    arguments.push_back(NumberedGuid(job).ToString());
  }
  Host::LogStore(database).Add(rows);
  const TemporaryDirectory out;
  arguments.insert(arguments.end(), {"--out", out.Path()});

  StartedProcess collect(arguments);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ListDirectory(out.Path()).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_THAT(ListDirectory(out.Path()),
              testing::AllOf(testing::Not(testing::IsEmpty()), testing::Each(StartsWith(".loghost-"))));
  kill(collect.Id(), SIGTERM);
  EXPECT_EQ(collect.Wait().exitCode, 128 + SIGTERM);
  EXPECT_THAT(ListDirectory(out.Path()), testing::IsEmpty());
}

// Each command that prints, with its standard output on a full device.
TEST_F(Loghost, FailedWriteToStandardOutputFails) {
  Host::LogStore(database).Add({JobRow(1, 10, u"a")});
  const Arguments cases[] = {
      {"--help"},
      {"select", "--help"},
      {"addons"},
      {"select"},
      {"collect", "plain", "--activity", NumberedGuid(1).ToString()},
  };
  for (const Arguments& arguments : cases) {
    Arguments command = {"/bin/sh", "-c", R"(exec "$@" > /dev/full)", "-", LOGHOST_PATH, "--db", database};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProcessResult run = RunProcess(command);
    EXPECT_EQ(run.exitCode, 1) << arguments.front();
    EXPECT_THAT(run.err, HasSubstr("standard output could not be written")) << arguments.front();
  }
}

TEST_F(Loghost, ConfiguresForRootOnly) {
  const bool isRoot = geteuid() == 0;
  const ProcessResult run = Run({"configure", "level=3"});
  EXPECT_EQ(run.exitCode, isRoot ? 0 : 1);
  EXPECT_EQ(run.out, isRoot ? "level=3\n" : "");
  EXPECT_EQ(run.err.find("\ncaused by 0x5 Only an administrator") == std::string::npos, isRoot) << run.err;
}

TEST_F(Loghost, BadCommandLineIsNamedBeforeAnythingIsDone) {
  const std::string guid = NumberedGuid(1).ToString();
  const std::pair<Arguments, std::string> cases[] = {
      {{}, "command"},
      {{"selekt"}, "selekt"},
      {{"select", "--upward"}, "--upward"},
      {{"select", "clear"}, "clear"},
      {{"configure"}, "TEXT"},
      {{"select", "--limit", "-1"}, "'-1'"},
      {{"select", "--limit", ""}, "--limit"},
      {{"select", "--offset", "4294967296"}, "'4294967296'"},
      {{"select", "--filter", "Code"}, "MEMBER=VALUE"},
      {{"select", "--filter", "Colour=red"}, "'Colour'"},
      {{"select", "--filter", "Code=12x"}, "'12x'"},
      {{"select", "--filter", "Code=1", "--filter", "Code=2"}, "twice"},
      {{"select", "--filter", "FullLineOutput=maybe"}, "'maybe'"},
      {{"select", "--filter", "JobID=" + guid + "0"}, guid + "0"},
      {{"select", "--filter", "JobIds=" + guid + ","}, "JobIds"},
      {{"collect"}, "command"},
      {{"collect", "plain"}, "--activity"},
      {{"collect", "plain", "--activity", guid, "nonsense"}, "'nonsense'"},
      {{"collect", "zip", "--activity", guid}, "--out"},
  };
  for (const auto& [arguments, culprit] : cases) {
    const ProcessResult run = Run(arguments);
    EXPECT_EQ(run.exitCode, 2) << culprit;
    EXPECT_THAT(run.err, HasSubstr(culprit));
  }
  EXPECT_THAT(Run({"select", "--help"}).out, HasSubstr("WorkflowIDs"));
  EXPECT_TRUE(ListDirectory(directory.Path()).empty());
}

TEST_F(Loghost, FailurePrintsEachCauseAndNoAnswer) {
  Host::LogStore(database).Add({FullRow(1), FullRow(2)});
  Host::Sqlite::Database(database).Execute("UPDATE log_rows SET JobID = 'nonsense' WHERE rowid = 2");
  const ProcessResult damaged = Run({"select"});
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_EQ(damaged.out, "");
  EXPECT_THAT(damaged.err, testing::MatchesRegex("0x1350016 [^\n]*\ncaused by 0x7F0008 Row 2 [^\n]* JobID.\n"));

  WriteFile(directory / "cut.so", ReadFile(MODULE_PATH).substr(0, 9000));
  WriteFile(database, "neither a database nor a module");
  ASSERT_EQ(mkfifo((directory / "pipe").c_str(), 0600), 0);
  const std::pair<Arguments, std::string> cases[] = {
      {{"clear"}, "cannot be used as a log database"},
      {{"--module", database, "addons"}, "Cannot load the module"},
      {{"--module", directory / "cut.so", "addons"}, "cut short"},
      {{"--module", directory / "pipe", "addons"}, "not a regular file"},
  };
  for (const auto& [arguments, complaint] : cases) {
    const ProcessResult run = Run(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, testing::AllOf(StartsWith("0x"), HasSubstr(complaint)));
    EXPECT_EQ(ReadFile(database), "neither a database nor a module");
  }
}

} // namespace
