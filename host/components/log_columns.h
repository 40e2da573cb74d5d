#pragma once

// How the members of rows and filters are kept in the log database.

#include <string>
#include <utility>

#include "enterprise/tools/log/binding/log_row.h"
#include "enterprise/tools/log/binding/row_selection.h"
#include "host/components/sqlite.h"
#include "host/components/value_text.h"

namespace Host {

// For a member of type T: the `Declaration` of its column, `Store`, and `Load`, which refuses a value that some
// other client has written and that the member cannot hold. A NULL that is inserted becomes the default.
using Column = Sqlite::Statement::ColumnView;

template <typename T>
struct LogColumn {
  static constexpr char Declaration[] = "INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0";

  static Sqlite::Value Store(T member) { return int64_t{member}; }

  static bool Load(const Column& column, T& member) {
    const bool isNumber = column.type == Column::Type::Integer;
    member = isNumber ? static_cast<T>(column.integer) : T{};
    return isNumber && (std::is_same_v<T, bool> || int64_t{member} == column.integer);
  }
};

template <>
struct LogColumn<std::u16string> {
  static constexpr char Declaration[] = "TEXT NOT NULL ON CONFLICT REPLACE DEFAULT ''";

  static Sqlite::Value Store(const std::u16string& member) { return EncodeUtf8(member); }

  // A blob is what a client gets that reads the text from a file.
  static bool Load(const Column& column, std::u16string& member) {
    if (column.type != Column::Type::Text && column.type != Column::Type::Blob)
      return false;
    DecodeUtf8(column.bytes, member);
    return true;
  }
};

template <>
struct LogColumn<Common::Guid> {
  static constexpr char Declaration[] =
      "TEXT COLLATE NOCASE NOT NULL ON CONFLICT REPLACE DEFAULT '00000000-0000-0000-0000-000000000000'";

  static Sqlite::Value Store(const Common::Guid& member) { return std::string(View(FormatGuid(member))); }

  static bool Load(const Column& column, Common::Guid& member) {
    const std::optional<Common::Guid> guid = column.type == Column::Type::Text ? ParseGuid(column.bytes) : std::nullopt;
    member = guid.value_or(Common::Guid());
    return guid.has_value();
  }
};

template <>
struct LogColumn<Common::Optional<Common::Error>> {
  static constexpr char Declaration[] = "BLOB DEFAULT NULL";

  static Sqlite::Value Store(const Common::Optional<Common::Error>& member) {
    if (member.IsNull())
      return {};
    uint32_t length = 0;
    const std::unique_ptr<uint8_t[]> bytes = Common::Error::Serialize(member.Get(), length);
    return Sqlite::Blob(bytes.get(), bytes.get() + length);
  }

  static bool Load(const Column& column, Common::Optional<Common::Error>& member) {
    if (column.type != Column::Type::Blob)
      return column.type == Column::Type::Null;
    const auto* bytes = reinterpret_cast<const uint8_t*>(column.bytes.data());
    member = Common::Error::Deserialize(bytes, static_cast<uint32_t>(column.bytes.size()));
    // Bytes that are no error at all read as the empty one, which would pass for a success.
    return member.Get().Failed() || Store(member) == Sqlite::Value(Sqlite::Blob(bytes, bytes + column.bytes.size()));
  }
};

// Of filters only. As one JSON array, a set of any size is a single parameter.
template <>
struct LogColumn<LogViewManagement::GuidSet> {
  static Sqlite::Value Store(const LogViewManagement::GuidSet& member) {
    std::string items;
    for (const Common::Guid& guid : member)
      items.append(items.empty() ? "\"" : ",\"").append(View(FormatGuid(guid))).append("\"");
    return '[' + items + ']';
  }
};

template <typename Member>
using LogColumnOf = LogColumn<std::remove_cvref_t<Member>>;

} // namespace Host
