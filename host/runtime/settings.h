#pragma once

// How a program steers the stand-in host's plain functions. Every call is safe from any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/message_key.h"
#include "ext/operational_context.h"

namespace Por::Construction {
class UnitFactory;
}

namespace Host {

// A trace record, copied so that it holds nothing of the binary that made it.
struct TraceRecord {
  int level = 0;
  uint32_t module = 0;
  uint32_t code = 0;
  std::string text; // For an error, its whole chain as DescribeError gives it.
  bool isError = false;
};

// The listener hears one record at a time and must not trace itself. Without one, records are dropped.
void SetTraceListener(std::function<void(const TraceRecord&)> listener);

// Records below this level are dropped; at first none is. The configuration text "level=N" sets it too.
void SetTraceThreshold(int level);
int GetTraceThreshold();

// The service's own log files, which the default channel lists as "number-of-logs" and "log-file-N".
void SetLogFiles(std::vector<std::string> paths);

// Makes LinuxExOpen refuse every path that begins with `prefix` (EACCES), as a sandbox may; the empty prefix
// refuses none.
void RefuseOpeningUnder(std::string prefix);

// Makes the reading of one property fail; the empty name makes none fail.
void SetFailingLogProperty(std::string property);

// Answers configuration texts in place of the logging library, nullopt being no answer. Null restores the library.
using LoggingControl = std::function<std::optional<std::string>(const std::string& configuration)>;
void SetLoggingControl(LoggingControl control);

// How many texts the logging library has handed out and not got back.
size_t CountUnfreedLoggingTexts();

// The built-in English texts.
const Common::LocalizedTextTable* EnglishTextTable();

// Makes `table` the text bundle's answer and reports a language to every subscriber, present and future.
// The table must stay valid for as long as any of them lives.
void ReportLanguage(const Common::LocalizedTextTable* table);

// Later subscribers hear of no language until the next ReportLanguage.
void WithholdLanguage();

size_t CountLanguageSubscribers();

// With true, UnsubscribeLanguageEvents removes the subscriber and then throws a type that only the host knows.
void ThrowAfterUnsubscribing(bool throws);

void SetAsyncServiceAvailable(bool available);
void SetOperationalContextAvailable(bool available);

// Overrides the rule that the effective user 0 is the administrator; nullopt restores it.
void SetAdministrator(std::optional<bool> isAdministrator);

// Replaces the context's rights object, which stays the caller's; null restores the built-in one.
void SetUserRights(Core::UserRights* rights);

// Makes GetPorViewUnitFactory answer with `factory`, which stays the caller's and must outlive every use; null
// restores this library's own copy of the in-memory model. Set it before the module asks.
void SetViewUnitFactory(Por::Construction::UnitFactory* factory);

} // namespace Host
