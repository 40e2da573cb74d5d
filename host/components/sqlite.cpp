/*
 * Wraps an SQLite connection, its prepared statements and its transactions, so that handles are
 * released by their owners and failing status codes become exceptions. Statements and transactions
 * refer to their Database and must be gone before it. A query with parameters goes through Bind
 * and then Step until that gives false, and its columns are read after a Step that gave true.
 */
#include "host/components/sqlite.h"

#include <sqlite3.h>

#include "host/components/errors.h"

namespace Host::Sqlite {
namespace {

// How long to wait for another process that has the file locked.
constexpr int BusyMilliseconds = 10'000;

// Has an overload for each alternative of Value, so std::visit picks the SQLite call by the stored
// type. SQLITE_TRANSIENT makes SQLite copy the bytes, so the values need not outlive the call.
struct Binder {
  int operator()(std::monostate) const { return sqlite3_bind_null(statement, index); }
  int operator()(int64_t number) const { return sqlite3_bind_int64(statement, index, number); }
  int operator()(double number) const { return sqlite3_bind_double(statement, index, number); }

  int operator()(const std::string& text) const {
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }

  int operator()(const Blob& bytes) const {
    // An empty vector may have a null data pointer, which SQLite would bind as NULL; the zeroblob
    // keeps it a blob of length 0.
    return bytes.empty() ? sqlite3_bind_zeroblob(statement, index, 0)
                         : sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  }

  sqlite3_stmt* statement;
  int index;
};

// Called by SQLite, whose C code no exception may pass through. The conversion arrives as the
// function's user data.
void ConvertText(sqlite3_context* context, int, sqlite3_value** arguments) noexcept {
  sqlite3_value* value = arguments[0];
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_NULL)
    return sqlite3_result_null(context);
  const void* bytes = type == SQLITE_BLOB ? sqlite3_value_blob(value) : sqlite3_value_text(value);
  // Asked after the bytes are fetched, because fetching a number as text converts it: 42 becomes
  // two bytes.
  const auto size = static_cast<size_t>(sqlite3_value_bytes(value));
  try {
    const auto convert = reinterpret_cast<Database::TextConversion>(sqlite3_user_data(context));
    const std::string text = convert({static_cast<const char*>(bytes), bytes ? size : 0});
    sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } catch (...) {
    sqlite3_result_error_nomem(context);
  }
}

} // namespace

// With "./" in front of a relative path, SQLite reads no URI or ":memory:" into it. Since one thread at a time uses
// the connection, SQLite need not lock it for every call, which a loaded row would otherwise pay some fifty times.
Database::Database(const std::filesystem::path& path) : name_(path) {
  sqlite3* handle = nullptr;
  // An absolute path replaces the dot, so "/data/x" stays as it is while "x" becomes "./x".
  const int status = sqlite3_open_v2(("." / path).c_str(), &handle,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite can give a handle even when opening fails. Owned before the check, it supplies the
  // error message and is still closed.
  handle_.reset(handle);
  Check(status);
  Check(sqlite3_busy_timeout(handle, BusyMilliseconds));
}

void Database::Execute(const std::string& sql) {
  Check(sqlite3_exec(handle_.get(), sql.c_str(), nullptr, nullptr, nullptr));
}

void Database::DefineTextFunction(const char* name, TextConversion convert) {
  Check(sqlite3_create_function_v2(handle_.get(), name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   reinterpret_cast<void*>(convert), ConvertText, nullptr, nullptr, nullptr));
}

void Database::Check(int status) const {
  // SQLITE_ROW and SQLITE_DONE are ordinary results of a step. The message is that of the
  // connection's latest call, so a status must be checked before another call is made.
  if (status != SQLITE_OK && status != SQLITE_ROW && status != SQLITE_DONE)
    throw MakeError(Errors::DatabaseFailed, "SQLite failed on '" + name_ + "': " + sqlite3_errmsg(handle_.get()));
}

void Database::Closer::operator()(sqlite3* handle) const noexcept { sqlite3_close_v2(handle); }

Statement::Statement(Database& database, const std::string& sql) : database_(database) {
  sqlite3_stmt* handle = nullptr;
  // On failure SQLite leaves the handle null, so nothing is lost by throwing before it is owned.
  database_.Check(sqlite3_prepare_v2(database_.handle_.get(), sql.c_str(), -1, &handle, nullptr));
  handle_.reset(handle);
}

void Statement::Bind(const std::vector<Value>& values) {
  // SQLite refuses to bind while a statement is under way, so one that is run repeatedly must be
  // reset first. Parameters count from 1, hence the increment before use.
  sqlite3_reset(handle_.get());
  int index = 0;
  for (const Value& value : values)
    database_.Check(std::visit(Binder{handle_.get(), ++index}, value));
}

bool Statement::Step() {
  const int status = sqlite3_step(handle_.get());
  database_.Check(status);
  return status == SQLITE_ROW;
}

Value Statement::Column(int index) const {
  const ColumnView column = ViewColumn(index);
  switch (column.type) {
  case ColumnView::Type::Integer:
    return column.integer;
  case ColumnView::Type::Float:
    return column.real;
  case ColumnView::Type::Text:
    return std::string(column.bytes);
  case ColumnView::Type::Blob:
    return Blob(column.bytes.begin(), column.bytes.end());
  default:
    return {};
  }
}

Statement::ColumnView Statement::ViewColumn(int index) const {
  sqlite3_stmt* handle = handle_.get();
  ColumnView column;
  switch (sqlite3_column_type(handle, index)) {
  case SQLITE_INTEGER:
    column.type = ColumnView::Type::Integer;
    column.integer = sqlite3_column_int64(handle, index);
    break;
  case SQLITE_FLOAT:
    column.type = ColumnView::Type::Float;
    column.real = sqlite3_column_double(handle, index);
    break;
  case SQLITE_TEXT: {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle, index));
    // The type is known to be text, so a null pointer here means that memory ran out.
    database_.Check(text ? SQLITE_OK : SQLITE_NOMEM);
    column.type = ColumnView::Type::Text;
    column.bytes = {text, static_cast<size_t>(sqlite3_column_bytes(handle, index))};
    break;
  }
  case SQLITE_BLOB: {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(handle, index));
    column.type = ColumnView::Type::Blob;
    // SQLite gives a null pointer for a blob of length 0, which becomes an empty view.
    column.bytes = {bytes, bytes ? static_cast<size_t>(sqlite3_column_bytes(handle, index)) : 0};
    break;
  }
  default:
    break;
  }
  return column;
}

void Statement::Finalizer::operator()(sqlite3_stmt* handle) const noexcept { sqlite3_finalize(handle); }

Transaction::Transaction(Database& database, Access access) : database_(database) {
  // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not at a
  // later statement. A plain BEGIN takes no lock before the first read.
  database_.Execute(access == Access::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
  // Autocommit is on again after a COMMIT, or when SQLite itself has rolled back after an error,
  // and then nothing is left to undo. The result is ignored because a destructor must not throw.
  if (sqlite3* handle = database_.handle_.get(); !sqlite3_get_autocommit(handle))
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace Host::Sqlite
