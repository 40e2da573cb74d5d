/*
 * Tests the SQLite-backed log store on a real database file in a temporary directory. Rows go in
 * through Add or, to imitate other programs, through plain SQL on a second connection, and Select
 * reads them back. Most checks give rows one-letter messages, so a single string shows which rows
 * came back and in what order. The remaining tests cover damaged rows, files that are not log
 * databases, and concurrent use.
 */
#include "host/components/log_store.h"

#include <sys/stat.h>

#include <thread>

#include <gmock/gmock.h>

#include "host/components/errors.h"
#include "tests/support/log_rows.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace Testing;
using namespace LogViewManagement;
using namespace std::string_literals;

class LogStore : public testing::Test {
protected:
  // The messages of the selected rows, run together.
  std::string Select(const RowSelection& selection) {
    // Also sets the fixture's total, the number of matching rows before paging, which tests read
    // after the call.
    LogRows rows;
    EXPECT_EQ(CodesOf(store.Select(selection, total, rows)), Codes{});
    std::string messages;
    for (const LogRow& row : rows)
      messages += Host::EncodeUtf8(row.Message);
    return messages;
  }

  void AsAnotherClient(const std::string& sql) { Host::Sqlite::Database(directory / "logs.db").Execute(sql); }

  // Must stay above store, whose initializer uses the path. It also outlives the store, which is
  // destroyed first.
  TemporaryDirectory directory;
  Host::LogStore store{directory / "logs.db"};
  uint32_t total = 0;
};

TEST_F(LogStore, OrdersByTimeThenInsertionAndCountsBeforePaging) {
  store.Add({RowAt(20, u"c"), RowAt(-5, u"a"), RowAt(20, u"d"), RowAt(10, u"b"), RowAt(20, u"e")});
  // Each selection holds filter, ascending, offset and limit. A limit of 0 means no limit:
  // descending from offset 3 gives "ba". Offset 4 with the largest limit would overflow a 32-bit
  // sum, yet must still give "e". An offset past the end gives no rows but keeps the total of 5.
  const std::pair<RowSelection, const char*> cases[] = {
      {{{}, true, 0, 0}, "abcde"}, {{{}, false, 0, 0}, "edcba"}, {{{}, true, 1, 2}, "bc"},
      {{{}, false, 3, 0}, "ba"},   {{{}, true, 5, 1}, ""},       {{{}, true, 4, 0xFFFFFFFF}, "e"},
  };
  for (const auto& [selection, messages] : cases) {
    EXPECT_EQ(Select(selection), messages);
    EXPECT_EQ(total, 5u);
  }
}

TEST_F(LogStore, EachFilterMemberRestrictsItsOwnColumn) {
  LogRow a = FullRow(1), b = FullRow(2), c = FullRow(3);
  a.Message = u"a", b.Message = u"b", c.Message = u"c";
  a.Severity = 1, b.Severity = 2, c.Severity = 4;
  store.Add({a, b}, NumberedGuid(1));
  store.Add({c}, NumberedGuid(2));
  GuidSet many{a.JobID, c.JobID};
  // Makes the set larger than the 32,766 parameters that SQLite allows in one statement by
  // default. The numbers follow the growing size, from 1002 on, so they do not repeat; a repeated
  // GUID would leave the size unchanged and the loop would not end.
  while (many.size() < 40'000)
    many.insert(NumberedGuid(1000 + static_cast<uint32_t>(many.size())));

  const auto matching = [&](auto RowFilter::*member, auto value) {
    RowSelection selection;
    selection.Filter.*member = value;
    return Select(selection);
  };
  for (const std::string& messages :
       {matching(&RowFilter::TaskID, b.TaskID), matching(&RowFilter::TaskOwner, b.TaskOwner),
        matching(&RowFilter::TaskName, b.TaskName), matching(&RowFilter::PolicyID, b.PolicyID),
        matching(&RowFilter::JobID, b.JobID), matching(&RowFilter::InstanceID, b.InstanceID),
        matching(&RowFilter::InstanceType, b.InstanceType), matching(&RowFilter::InstanceName, b.InstanceName),
        matching(&RowFilter::MachineID, b.MachineID), matching(&RowFilter::MachineName, b.MachineName),
        matching(&RowFilter::Category, b.Category), matching(&RowFilter::Code, b.Code),
        matching(&RowFilter::ActivityType, b.ActivityType), matching(&RowFilter::ActivityName, b.ActivityName)})
    EXPECT_EQ(messages, "b");
  // The filter is a bit mask: 5 is 1 + 4, which takes a and c and leaves out b with 2.
  EXPECT_EQ(matching(&RowFilter::SeverityFlags, 5u), "ac");
  // Both date limits are inclusive, so b itself appears in either result.
  EXPECT_EQ(matching(&RowFilter::StartDate, b.Time), "bc");
  EXPECT_EQ(matching(&RowFilter::FinishDate, b.Time), "ab");
  EXPECT_EQ(matching(&RowFilter::JobIds, many), "ac");
  // An empty set matches no row, unlike a filter that is not set, which restricts nothing.
  EXPECT_EQ(matching(&RowFilter::JobIds, GuidSet()), "");
  EXPECT_EQ(matching(&RowFilter::WorkflowIDs, GuidSet{NumberedGuid(2)}), "c");
  EXPECT_EQ(matching(&RowFilter::FullLineOutput, true), "abc");
  EXPECT_EQ(matching(&RowFilter::TaskName, u"' OR ''='"s), "");

  RowSelection both;
  // The mask 6 allows b and c and the workflow allows a and b. Filters combine with AND, so b
  // alone remains.
  both.Filter.SeverityFlags = 6u;
  both.Filter.WorkflowIDs = GuidSet{NumberedGuid(1)};
  EXPECT_EQ(Select(both), "b");
  EXPECT_EQ(total, 1u);
}

// Another client may store a text as a blob, or bytes that are no UTF-8; a filter finds what a select shows.
TEST_F(LogStore, FiltersMatchTextsAsTheyAreShown) {
  for (const char* member : {"TaskOwner", "TaskName", "InstanceName", "MachineName", "Category", "ActivityName"}) {
    AsAnotherClient("DELETE FROM log_rows; INSERT INTO log_rows (Message, " + std::string(member) +
                    ") VALUES ('blob', CAST('Nightly' AS BLOB)), ('text', 'Nightly'), ('cut', 'Night'),"
                    " ('bad', CAST(x'4E69FF' AS TEXT)), ('badblob', x'4E69FF'), ('nul', CAST(x'4E0069' AS BLOB))");
    const auto matching = [&](const std::u16string& value) {
      RowSelection selection;
      Host::ForEachFilterMember(selection.Filter, [&]<typename T>(const char* name, Common::Optional<T>& filter) {
        if constexpr (std::is_same_v<T, std::u16string>) {
          if (std::string_view(name) == member)
            filter = value;
        }
      });
      // Kept as a separate statement because Select sets total, and the operands of + are
      // evaluated in no fixed order.
      const std::string messages = Select(selection);
      return messages + '/' + std::to_string(total);
    };
    EXPECT_EQ(matching(u"Nightly"), "blobtext/2") << member;
    // The byte FF is not valid UTF-8 and is shown as U+FFFD, so searching for the shown text finds
    // the row whether it was stored as text or as a blob.
    EXPECT_EQ(matching(u"Ni\uFFFD"), "badbadblob/2") << member;
    EXPECT_EQ(matching(std::u16string(u"N\0i", 3)), "nul/1") << member;
  }
}

// WorkflowID holds the nil GUID for a row logged without a workflow.
TEST_F(LogStore, NoWorkflowMatchesNoRequest) {
  store.Add({RowAt(1, u"a")});
  store.Add({RowAt(2, u"b")}, NumberedGuid(1));
  RowSelection selection;
  selection.Filter.WorkflowIDs = GuidSet{Common::Guid()};
  EXPECT_EQ(Select(selection), "");
  EXPECT_EQ(total, 0u);
  // The nil GUID in the set must not stop the other id from matching.
  selection.Filter.WorkflowIDs = GuidSet{Common::Guid(), NumberedGuid(1)};
  EXPECT_EQ(Select(selection), "b");
}

TEST_F(LogStore, ReadsTheRowsOfOtherClientsAndReportsDamagedOnes) {
  // A row made of column defaults is valid and has an empty message, so it shows up in the total
  // of 3 but not in the joined text. The NUL in the second message must survive, hence the s
  // literal below.
  AsAnotherClient("INSERT INTO log_rows DEFAULT VALUES;"
                  "INSERT INTO log_rows (Message, TaskName) VALUES ('a' || char(0) || 'b', NULL)");
  LogRow withEmptyError = RowAt(1, u"c");
  withEmptyError.OriginalError = Common::Error();
  store.Add({withEmptyError});
  EXPECT_EQ(Select({}), "a\0bc"s);
  EXPECT_EQ(total, 3u);

  // Every case spoils one column: a text that is no GUID or no number, a value just outside the
  // unsigned 32-bit range such as 4294967296, or an error that cannot be decoded. Select must
  // report the row and not skip it.
  for (const std::string damage :
       {"(JobID) VALUES ('nonsense')", "(Code) VALUES (-1)", "(Time) VALUES ('noon')", "(Severity) VALUES (4294967296)",
        "(OriginalError) VALUES (7)", "(OriginalError) VALUES (x'0102030405')"}) {
    AsAnotherClient("DELETE FROM log_rows; INSERT INTO log_rows " + damage);
    LogRows rows;
    EXPECT_EQ(CodesOf(store.Select({}, total, rows)), Codes{Host::Errors::DamagedLogRow}) << damage;
  }
}

TEST_F(LogStore, RefusesAnyOtherFileAndLeavesItAlone) {
  WriteFile(directory / "byte", "x");
  WriteFile(directory / "text", std::string(5000, 'x'));
  Host::Sqlite::Database(directory / "other").Execute("CREATE TABLE notes (Text)");
  Host::Sqlite::Database(directory / "partial").Execute("CREATE TABLE log_rows (Message)");
  // Opening a pipe for reading normally blocks until a writer appears, so the store has to refuse
  // it without waiting. For the same reason it is left out of the loop that reads file contents.
  ASSERT_EQ(mkfifo((directory / "pipe").c_str(), 0600), 0);
  const auto names = ListDirectory(directory.Path());

  const auto open = [&](const char* name) { return Thrown([&] { Host::LogStore refused(directory / name); }).Code(); };
  for (const char* name : {"byte", "text", "other", "partial"}) {
    const std::string before = ReadFile(directory / name);
    EXPECT_EQ(open(name), Host::Errors::NotALogDatabase) << name;
    EXPECT_EQ(ReadFile(directory / name), before) << name;
  }
  EXPECT_EQ(open("pipe"), Host::Errors::NotALogDatabase);
  // A missing parent directory is a database failure, not a wrong kind of file. The listing below
  // also shows that no attempt left a new file behind.
  EXPECT_EQ(open("missing/logs.db"), Host::Errors::DatabaseFailed);
  EXPECT_EQ(ListDirectory(directory.Path()), names);
}

TEST_F(LogStore, EveryThreadSeesWholeAdditionsOnly) {
  // Declared in the test body, so the threads are joined at its end, before the fixture destroys
  // the store.
  std::vector<std::jthread> threads;
  for (int thread = 0; thread < 4; ++thread) {
    threads.emplace_back([&] {
      for (int round = 0; round < 5; ++round) {
        store.Add({FullRow(1), FullRow(2)});
        LogRows rows;
        // Local to the thread, because the fixture's Select and total would be shared between the
        // threads.
        uint32_t count = 0;
        EXPECT_EQ(CodesOf(store.Select({}, count, rows)), Codes{});
        // Additions bring two rows at a time and Clear removes everything, so an odd count would
        // mean that half an addition was visible.
        EXPECT_TRUE(rows.size() == count && count % 2 == 0);
        if (round == 2)
          store.Clear();
      }
    });
  }
}

} // namespace
