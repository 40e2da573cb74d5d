#pragma once

#include <cstdint>
#include <string>

#include "enterprise/tools/log/binding/log_view_manager.h"
#include "host/components/log_members.h"
#include "host/components/value_text.h"
#include "tests/support/errors.h"

namespace Testing {

// With hexadecimal letters in its text.
inline Common::Guid NumberedGuid(uint32_t number) { return {number, 0xABCD, 0x4EF0, {1, 2, 3, 4, 5, 6, 7, 8}}; }

inline LogViewManagement::LogRow RowAt(int64_t time, std::u16string message) {
  LogViewManagement::LogRow row;
  row.Time = time;
  row.Message = std::move(message);
  return row;
}

// A row of severity 1 whose job is the GUID of that number.
inline LogViewManagement::LogRow JobRow(uint32_t job, int64_t time, std::u16string message) {
  LogViewManagement::LogRow row = RowAt(time, std::move(message));
  row.JobID = NumberedGuid(job);
  row.Severity = 1;
  return row;
}

// The bytes of a text answer with these messages.
inline std::string TextLines(std::initializer_list<std::u16string> messages) {
  std::string bytes;
  for (const std::u16string& message : messages) {
    for (const char16_t unit : message + u"\r\n")
      bytes.append({static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)});
  }
  return bytes;
}

// No two members are equal, within one row or between rows of different numbers. The original error has two causes.
inline LogViewManagement::LogRow FullRow(uint32_t number) {
  LogViewManagement::LogRow row;
  uint32_t next = number * 100;
  Host::ForEachRowMember(row, [&]<typename T>(const char* name, T& member) {
    if constexpr (std::is_same_v<T, Common::Guid>)
      member = NumberedGuid(++next);
    else if constexpr (std::is_same_v<T, std::u16string>)
      member = Host::DecodeUtf8(name + std::to_string(++next)) + u" '\"\u00E9\U0001F4BE";
    else if constexpr (std::is_integral_v<T>)
      member = static_cast<T>(++next);
    else
      member = SomeError(++next).SetCause(SomeError(0x40004).AddPosixError(ENOSPC));
  });
  return row;
}

// Answers every selection with the same rows and outcome. One thread at a time.
class FixedLogs final : public LogViewManagement::LogViewManager {
public:
  Common::Error Select(const LogViewManagement::RowSelection& selection, uint32_t& totalRows,
                       LogViewManagement::LogRows& selected) override {
    lastSelection = selection;
    totalRows = static_cast<uint32_t>(rows.size());
    selected.insert(selected.end(), rows.begin(), rows.end());
    return outcome;
  }

  Common::Error Clear() override { return outcome; }

  LogViewManagement::LogRows rows;
  Common::Error outcome;
  LogViewManagement::RowSelection lastSelection;
};

} // namespace Testing
