#include "host/components/log_store.h"

#include <algorithm>
#include <limits>

#include "host/components/errors.h"
#include "host/components/log_columns.h"
#include "host/components/log_members.h"

namespace Host {
namespace {

using LogViewManagement::LogRow;
using Access = Sqlite::Transaction::Access;

// The filter members that do not simply equal the column of their name. One without a test restricts nothing.
constexpr std::pair<std::string_view, std::string_view> SpecialTests[] = {
    {"SeverityFlags", "(Severity & ?) != 0"},
    {"StartDate", "Time >= ?"},
    {"FinishDate", "Time <= ?"},
    {"JobIds", "JobID IN (SELECT value FROM json_each(?))"},
    // The nil GUID is the mark of a row that was logged without a workflow, and no workflow's GUID.
    {"WorkflowIDs",
     "WorkflowID IN (SELECT value FROM json_each(?)) AND WorkflowID <> '00000000-0000-0000-0000-000000000000'"},
    {"FullLineOutput", ""},
};

// The text of a column as a row shows it, whether another client has stored it as a blob or as bytes that are no
// UTF-8, so that a filter finds what a select shows.
constexpr char ShownText[] = "shown_text";

std::string ShowText(std::string_view bytes) { return EncodeUtf8(DecodeUtf8(bytes)); }

template <typename T>
std::string TestOf(const std::string& member) {
  for (const auto& [name, test] : SpecialTests) {
    if (name == member)
      return std::string(test);
  }
  if constexpr (std::is_same_v<T, std::u16string>)
    return ShownText + ('(' + member + ") = ?");
  return member + " = ?";
}

// The rows that a filter matches, as the end of a query. Values enter only as parameters.
struct Matching {
  explicit Matching(const LogViewManagement::RowFilter& filter) {
    ForEachFilterMember(filter, [&]<typename T>(const char* name, const Common::Optional<T>& member) {
      const std::string test = TestOf<T>(name);
      if (member.IsNull() || test.empty())
        return;
      sql += (parameters.empty() ? " WHERE " : " AND ") + test;
      parameters.push_back(LogColumnOf<decltype(member.Get())>::Store(member.Get()));
    });
  }

  std::string sql = " FROM log_rows";
  std::vector<Sqlite::Value> parameters;
};

// What `describe(name, member)` gives for every column, with commas between. WorkflowID is the last.
template <typename Describe>
std::string ListColumns(Describe describe) {
  std::string list;
  const LogRow row;
  ForEachRowMember(row, [&](const std::string& name, const auto& member) { list += describe(name, member) + ", "; });
  return list + describe("WorkflowID", Common::Guid());
}

std::string ColumnNames() {
  return ListColumns([](const std::string& name, const auto&) { return name; });
}

// The row's id follows the columns, so that a damaged row can be named.
std::string SelectRows() { return "SELECT " + ColumnNames() + ", rowid"; }
constexpr int RowIdColumn = 21;

LogRow LoadRow(const Sqlite::Statement& query) {
  LogRow row;
  int column = 0;
  ForEachRowMember(row, [&](const char* name, auto& member) {
    if (!LogColumnOf<decltype(member)>::Load(query.ViewColumn(column++), member))
      throw MakeError(Errors::DamagedLogRow, "Row " + std::to_string(query.ViewColumn(RowIdColumn).integer) +
                                                 " of the log database has no valid " + name + ".");
  });
  return row;
}

// Another process may be doing the same.
void CreateSchema(Sqlite::Database& database) {
  const std::string columns = ListColumns([](const std::string& name, const auto& member) {
    return name + ' ' + LogColumnOf<decltype(member)>::Declaration;
  });
  Sqlite::Transaction transaction(database, Access::Write);
  database.Execute("CREATE TABLE IF NOT EXISTS log_rows (" + columns + ")");
  database.Execute("CREATE INDEX IF NOT EXISTS log_rows_by_time ON log_rows (Time)");
  database.Execute("CREATE INDEX IF NOT EXISTS log_rows_by_workflow ON log_rows (WorkflowID, Time)");
  transaction.Commit();
}

Common::Error NotALogDatabase(const std::filesystem::path& path) {
  return MakeError(Errors::NotALogDatabase, "The file '" + path.string() + "' cannot be used as a log database.");
}

// Asked before SQLite sees the file: it would wait on a pipe, and take a file of one byte for an empty one.
bool IsMissingOrEmpty(const std::filesystem::path& path) {
  std::error_code ignored;
  const std::filesystem::file_status status = std::filesystem::status(path, ignored);
  if (!exists(status))
    return true;
  if (!is_regular_file(status))
    throw NotALogDatabase(path);
  return std::filesystem::file_size(path, ignored) == 0;
}

} // namespace

LogStore::LogStore(const std::filesystem::path& path) : LogStore(path, IsMissingOrEmpty(path)) {}

LogStore::LogStore(const std::filesystem::path& path, bool isNew) : database_(path) {
  database_.DefineTextFunction(ShownText, ShowText);
  try {
    if (isNew)
      CreateSchema(database_);
    const Sqlite::Statement everyColumn(database_, SelectRows() + " FROM log_rows");
  } catch (const Common::Error& error) {
    throw NotALogDatabase(path).SetCause(error);
  }
}

Common::Error LogStore::Select(const LogViewManagement::RowSelection& selection, uint32_t& totalRows,
                               LogViewManagement::LogRows& rows) try {
  Matching matching(selection.Filter);
  const Common::ScopedLock lock(mutex_);
  const Sqlite::Transaction sameStateForBoth(database_, Access::Read);

  Sqlite::Statement count(database_, "SELECT count(*)" + matching.sql);
  count.Bind(matching.parameters);
  count.Step();
  totalRows = static_cast<uint32_t>(
      std::min<int64_t>(std::get<int64_t>(count.Column(0)), std::numeric_limits<uint32_t>::max()));

  constexpr int64_t NoLimit = -1;
  matching.parameters.emplace_back(selection.Limit != 0 ? int64_t{selection.Limit} : NoLimit);
  matching.parameters.emplace_back(int64_t{selection.StartOffset});
  const char* order = selection.AscendingOrder ? " ORDER BY Time, rowid" : " ORDER BY Time DESC, rowid DESC";
  Sqlite::Statement query(database_, SelectRows() + matching.sql + order + " LIMIT ? OFFSET ?");
  query.Bind(matching.parameters);
  while (query.Step())
    rows.push_back(LoadRow(query));
  return Common::SuccessError;
} catch (const Common::Error& error) {
  return error;
}

Common::Error LogStore::Clear() try {
  const Common::ScopedLock lock(mutex_);
  database_.Execute("DELETE FROM log_rows");
  return Common::SuccessError;
} catch (const Common::Error& error) {
  return error;
}

void LogStore::Add(const LogViewManagement::LogRows& rows, const Common::Guid& workflow) {
  const std::string parameters = ListColumns([](const std::string&, const auto&) { return std::string("?"); });
  const Common::ScopedLock lock(mutex_);
  Sqlite::Transaction transaction(database_, Access::Write);
  Sqlite::Statement insert(database_, "INSERT INTO log_rows (" + ColumnNames() + ") VALUES (" + parameters + ")");
  for (const LogRow& row : rows) {
    std::vector<Sqlite::Value> values;
    const auto add = [&](const char*, const auto& member) {
      values.push_back(LogColumnOf<decltype(member)>::Store(member));
    };
    ForEachRowMember(row, add);
    add("WorkflowID", workflow);
    insert.Bind(values);
    insert.Step();
  }
  transaction.Commit();
}

} // namespace Host
