#pragma once

// The plain types of the collector's answers and of a request's filter. All six register themselves at load.

#include <cstdint>
#include <memory>
#include <string>

#include "enterprise/common/por/plain/plain_type.h"

namespace Logging {

// One log line.
class LogEntry : public Por::PlainType<LogEntry> {
public:
  using PlainType::PlainType;

  static constexpr char16_t ClassName[] = u"Logging::LogEntry";
  static inline const Por::Field<uint32_t> Code{"Code"};
  static inline const Por::Field<uint32_t> Severity{"Severity"};
  static inline const Por::Field<std::u16string> Message{"Message"};
  static inline const Por::Field<int64_t> Timestamp{"Timestamp"};

  static Builder DeclareClass(Builder builder);

  void SetCode(uint32_t code) { Set(Code, code); }
  void SetSeverity(uint32_t severity) { Set(Severity, severity); }
  void SetMessage(const std::u16string& message) { Set(Message, message); }
  void SetTimestamp(int64_t timestamp) { Set(Timestamp, timestamp); }
};

// The log of one activity. Its entries are LogEntry units, named by their number in eight hexadecimal digits.
class ActivityLog : public Por::PlainType<ActivityLog> {
public:
  using PlainType::PlainType;

  static constexpr char16_t ClassName[] = u"Logging::ActivityLog";
  static inline const Por::Field<Common::Guid> Activity{"Activity", Por::FieldRole::PrimaryKey};
  static inline const Por::Field<int64_t> StartDate{"StartDate"};
  static inline const Por::Field<int64_t> EndDate{"EndDate"};
  static inline const Por::Field<Por::AnyUnit> Entries{"Entries"};

  static Builder DeclareClass(Builder builder);

  void SetActivity(const Common::Guid& activity) { Set(Activity, activity); }

  // Stores a copy, or an empty composite for null.
  void SetEntries(const std::shared_ptr<const Por::View::Unit>& entries) { Set(Entries, entries); }
};

// A log whose one entry is the bytes of a file.
class ActivityLogFile : public Por::PlainType<ActivityLogFile, ActivityLog> {
public:
  using PlainType::PlainType;

  static constexpr char16_t ClassName[] = u"Logging::ActivityLogFile";
};

// These two only name what a request asks for. Their answers are of the class ActivityLogFile.
class ActivityLogZipFile : public Por::PlainType<ActivityLogZipFile, ActivityLogFile> {
public:
  using PlainType::PlainType;

  static constexpr char16_t ClassName[] = u"Logging::ActivityLogZipFile";
};

class ApplicationLogZipFile : public Por::PlainType<ApplicationLogZipFile, ActivityLogFile> {
public:
  using PlainType::PlainType;

  static constexpr char16_t ClassName[] = u"Logging::ApplicationLogZipFile";
};

// Reading a property marks it as set, so ask whether it is before reading it.
class LogEntryFilter : public Por::PlainType<LogEntryFilter> {
public:
  using PlainType::PlainType;

  static constexpr char16_t ClassName[] = u"Logging::LogEntryFilter";
  static inline const Por::Field<uint32_t> Severity{"Severity"};
  static inline const Por::Field<bool> Recursive{"Recursive"};
  static inline const Por::Field<bool> FullLineOutput{"FullLineOutput"};

  static Builder DeclareClass(Builder builder);

  bool HasSeverity() const { return Has(Severity); }
  bool HasRecursive() const { return Has(Recursive); }
  bool HasFullLineOutput() const { return Has(FullLineOutput); }
  bool GetRecursive() { return Get(Recursive); }
  bool GetFullLineOutput() { return Get(FullLineOutput); }
};

} // namespace Logging
