/*
 * Collects what the host's tracer reports into two lists behind one mutex, since records may
 * arrive on any thread. StartTraceLog installs KeepTrace as the listener, and the Take functions
 * empty a list as they return it.
 */
#include "tests/support/trace_log.h"

#include <mutex>
#include <utility>

#include "core/common/safe_assert.h"
#include "core/common/trace.h"
#include "enterprise/core/addons/impl/addon_controller.h"

namespace Testing {
namespace {

std::mutex Mutex;
std::vector<Host::TraceRecord> Traces;
std::vector<std::string> Assertions;

} // namespace

void KeepTrace(const Host::TraceRecord& record) {
  const std::scoped_lock lock(Mutex);
  // A record with the assertion code but another opening text is dropped.
  if (record.level != Common::TraceLevel::Assertion || record.code != Common::AssertionTraceCode)
    Traces.push_back(record);
  else if (record.text.starts_with("Assertion failed"))
    Assertions.push_back(record.text);
}

void StartTraceLog() {
  Core::AddonController::Instance(); // Links this program's own copy of the runtime to the host's tracer.
  Host::SetTraceListener(KeepTrace);
}

std::vector<Host::TraceRecord> TakeTraces() {
  const std::scoped_lock lock(Mutex);
  return std::exchange(Traces, {});
}

std::vector<std::string> TakeAssertions() {
  const std::scoped_lock lock(Mutex);
  return std::exchange(Assertions, {});
}

std::vector<uint32_t> TakeTracedCodes() {
  std::vector<uint32_t> codes;
  for (const Host::TraceRecord& record : TakeTraces()) {
    // Other records are lost too, as TakeTraces has emptied the list. Module 2 with code 5 gives
    // 0x20005.
    if (record.isError)
      codes.push_back(record.module << 16 | record.code);
  }
  return codes;
}

} // namespace Testing
