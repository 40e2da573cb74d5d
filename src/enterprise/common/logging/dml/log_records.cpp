/*
 * Declares which fields the log types carry, and registers the types while the module's static
 * objects are being constructed.
 */
#include "enterprise/common/logging/dml/log_records.h"

#include <utility>

namespace Logging {
namespace {

template <typename... Types>
struct Registration {
  Registration() { (Types::Register(), ...); }
};

// Constructing this object is what runs the registrations, left to right. The field constants are
// defined earlier, in the header, so they are already initialised by then.
const Registration<LogEntry, ActivityLog, ActivityLogFile, ActivityLogZipFile, ApplicationLogZipFile, LogEntryFilter>
    AtLoad;

} // namespace

LogEntry::Builder LogEntry::DeclareClass(Builder builder) {
  return Declare(std::move(builder), Code, Severity, Message, Timestamp);
}

ActivityLog::Builder ActivityLog::DeclareClass(Builder builder) {
  return Declare(std::move(builder), Activity, StartDate, EndDate, Entries);
}

LogEntryFilter::Builder LogEntryFilter::DeclareClass(Builder builder) {
  return Declare(std::move(builder), Severity, Recursive, FullLineOutput);
}

} // namespace Logging
