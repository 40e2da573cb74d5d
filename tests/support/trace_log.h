#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/runtime/settings.h"

// What reached the host's tracer during the current test, from any binary and any thread.
namespace Testing {

void StartTraceLog();

// Both remove what they return. An assertion report that a test does not take fails the test.
std::vector<Host::TraceRecord> TakeTraces();
std::vector<std::string> TakeAssertions();

// Keeps a record as the log does, for a listener that stands in for it.
void KeepTrace(const Host::TraceRecord& record);

// The codes of the errors among the traces, which it removes too.
std::vector<uint32_t> TakeTracedCodes();

} // namespace Testing
