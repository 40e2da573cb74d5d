/*
 * Measures the select command in a child process and offers a direct SQLite reader to compare it
 * with. The constructor fills one database for each row count, and both roads then read from it.
 * Select starts this same program again as a probe, which runs loghost as its own child and sends
 * the peak memory back through a pipe. The greatest peak for each row count is kept, and
 * PeakBytesPerRow works from it, so it has a figure only after Select has run for that count.
 */
#include "bench/select_road.h"

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "bench/sample_logs.h"
#include "host/components/log_store.h"

namespace Bench {
namespace {

// The row's members in the order of their names, as loghost prints them.
constexpr const char* Columns[] = {"ActivityName", "ActivityType",  "Category", "Code",       "InstanceID",
                                   "InstanceName", "InstanceType",  "JobID",    "MachineID",  "MachineName",
                                   "Message",      "OriginalError", "PolicyID", "PolicyName", "PureDebugTrace",
                                   "Severity",     "TaskID",        "TaskName", "TaskOwner",  "Time"};
enum class Kind { Text, Number, Flag, Error };
// Matches Columns index by index, so a change in one table needs the same change in the other:
// index 3 is Code and Kind::Number.
constexpr Kind Kinds[] = {Kind::Text, Kind::Text,   Kind::Text, Kind::Number, Kind::Text,  Kind::Text,  Kind::Number,
                          Kind::Text, Kind::Text,   Kind::Text, Kind::Text,   Kind::Error, Kind::Text,  Kind::Text,
                          Kind::Flag, Kind::Number, Kind::Text, Kind::Text,   Kind::Text,  Kind::Number};

void AppendQuoted(std::string& line, std::string_view text) {
  line += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      line += '\\';
      line += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      line += escape;
    } else {
      line += c;
    }
  }
  line += '"';
}

constexpr std::string_view PeakOf = "--peak-of";

} // namespace

int RunAsPeakProbe(int argc, char** argv) {
  if (argc < 3 || argv[1] != PeakOf)
    return -1;
  const pid_t child = fork();
  if (child == 0) {
    // The child leaves by _exit on failure, so it does not run the exit handlers or flush the
    // buffers that it shares in copy with its parent.
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0)
      _exit(127);
    // The program's path becomes its own first argument, and the null pointer that ends main's
    // argv ends this list too.
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 returns the usage of this one child along with its status. Linux gives ru_maxrss in
  // units of 1,024 bytes.
  if (child < 0 || wait4(child, &status, 0, &usage) != child)
    return 1;
  std::printf("%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

SelectRoad::SelectRoad(std::initializer_list<size_t> rowCounts) {
  // mkdtemp writes the final name over the X characters, so it needs a string that can be changed.
  std::string name = std::filesystem::temp_directory_path() / "logbench-XXXXXX";
  if (!mkdtemp(name.data()))
    throw std::runtime_error("no directory for the log databases");
  directory_ = name;
  for (const size_t rows : rowCounts)
    Host::LogStore(Database(rows)).Add(MakeRows(rows));
}

SelectRoad::~SelectRoad() { std::filesystem::remove_all(directory_); }

std::filesystem::path SelectRoad::Database(size_t rows) const { return directory_ / (std::to_string(rows) + ".db"); }

void SelectRoad::Select(size_t rows) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const std::string database = Database(rows);
  // The pointers belong to the two strings above, which must live until the spawn. PeakOf comes
  // from a literal, so its data ends with a null.
  const char* const argv[] = {self.c_str(), PeakOf.data(), LOGHOST_PATH, "--db", database.c_str(), "select", nullptr};
  int report[2];
  // Both ends close on exec, so the probe keeps only the copy that becomes its standard output;
  // otherwise loghost would inherit the pipe too.
  if (pipe2(report, O_CLOEXEC) != 0)
    throw std::runtime_error("no pipe for the peak of loghost select");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, report[1], STDOUT_FILENO);
  pid_t child = 0;
  const int error = posix_spawn(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Must be closed before the read: while this process held a write end, a probe that died
  // silently would leave the read waiting forever.
  close(report[1]);
  char text[32] = {};
  const ssize_t length = error == 0 ? read(report[0], text, sizeof text - 1) : -1;
  close(report[0]);
  int status = 0;
  long kilobytes = 0;
  const bool reported =
      length > 0 && std::from_chars(text, text + length, kilobytes).ec == std::errc() && kilobytes > 0;
  // The report is tested last, so that a child that was started is waited for even when its report
  // is unusable.
  if (error != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !reported)
    throw std::runtime_error("loghost select failed");
  // A new entry starts at 0, and repeated runs only ever raise it.
  long& peak = peakKilobytes_[rows];
  peak = std::max(peak, kilobytes);
}

void SelectRoad::PrintWithSqlite(size_t rows) const {
  sqlite3* database = nullptr;
  sqlite3_open_v2(Database(rows).c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(database, sqlite3_close);
  std::string sql = "SELECT ";
  for (const char* column : Columns)
    sql.append(column).append(column == Columns[std::size(Columns) - 1] ? "" : ", ");
  sql += " FROM log_rows ORDER BY Time, rowid";
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(database, sql.c_str(), -1, &query, nullptr);
  // Declared after the connection's guard and so destroyed before it: sqlite3_close refuses while
  // a statement is still open.
  const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> finalizer(query, sqlite3_finalize);
  const std::unique_ptr<FILE, decltype(&fclose)> out(std::fopen("/dev/null", "w"), fclose);

  std::fputs("{\"Rows\":[", out.get());
  std::string line;
  size_t count = 0;
  while (sqlite3_step(query) == SQLITE_ROW) {
    line.assign(count++ == 0 ? "{" : ",\n{");
    for (int column = 0; column < static_cast<int>(std::size(Columns)); ++column) {
      if (column > 0)
        line += ',';
      AppendQuoted(line, Columns[column]);
      line += ':';
      switch (Kinds[column]) {
      case Kind::Text:
        // Braces fix the order of evaluation: the text is fetched first, and then the byte count
        // of that same text.
        AppendQuoted(line, {reinterpret_cast<const char*>(sqlite3_column_text(query, column)),
                            static_cast<size_t>(sqlite3_column_bytes(query, column))});
        break;
      case Kind::Number: {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(query, column)).ptr;
        line.append(digits, end);
        break;
      }
      case Kind::Flag:
        line += sqlite3_column_int64(query, column) ? "true" : "false";
        break;
      case Kind::Error:
        line += "null"; // The sample rows hold no error.
        break;
      }
    }
    line += '}';
    std::fwrite(line.data(), 1, line.size(), out.get());
  }
  std::fprintf(out.get(), "],\"TotalRows\":%zu}\n", count);
}

double SelectRoad::PeakBytesPerRow(size_t rows) const {
  const auto peak = peakKilobytes_.find(rows);
  // A peak of 800,000 over 200,000 rows gives 4,096 bytes a row.
  return peak == peakKilobytes_.end() ? 0 : peak->second * 1024.0 / static_cast<double>(rows);
}

} // namespace Bench
