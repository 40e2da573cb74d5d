#pragma once

// Owners for SQLite's objects. One thread at a time uses a database; failures are thrown as Errors::DatabaseFailed.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/common/non_copyable.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Host::Sqlite {

using Blob = std::vector<uint8_t>;
using Value = std::variant<std::monostate, int64_t, double, std::string, Blob>;

class Database : Common::NonCopyable {
public:
  // Creates an empty file when there is none, and changes no other. The path is always taken as a file's.
  explicit Database(const std::filesystem::path& path);

  // For statements without parameters or results.
  void Execute(const std::string& sql);

  // Defines an SQL function of one value that gives the text that `convert` makes of the value's bytes, whether it
  // is a text or a blob; NULL stays NULL. The same bytes must always give the same text.
  using TextConversion = std::string (*)(std::string_view bytes);
  void DefineTextFunction(const char* name, TextConversion convert);

private:
  friend class Statement;
  friend class Transaction;

  struct Closer {
    void operator()(sqlite3* handle) const noexcept;
  };

  void Check(int status) const;

  const std::string name_;
  std::unique_ptr<sqlite3, Closer> handle_;
};

class Statement : Common::NonCopyable {
public:
  Statement(Database& database, const std::string& sql);

  // Starts over with these values for the parameters, in their order.
  void Bind(const std::vector<Value>& values);

  // False when there is no further row.
  bool Step();

  Value Column(int index) const;

  // The same without a copy: the bytes of a text or a blob belong to SQLite until the next Step.
  struct ColumnView {
    enum class Type { Null, Integer, Float, Text, Blob } type = Type::Null;
    int64_t integer = 0;
    double real = 0;
    std::string_view bytes;
  };
  ColumnView ViewColumn(int index) const;

private:
  struct Finalizer {
    void operator()(sqlite3_stmt* handle) const noexcept;
  };

  Database& database_;
  std::unique_ptr<sqlite3_stmt, Finalizer> handle_;
};

// Rolled back unless it is committed.
class Transaction : Common::NonCopyable {
public:
  enum class Access { Read, Write };

  Transaction(Database& database, Access access);
  ~Transaction();

  void Commit() { database_.Execute("COMMIT"); }

private:
  Database& database_;
};

} // namespace Host::Sqlite
