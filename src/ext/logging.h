#pragma once

// The host's logging library.

#include <cstdint>

namespace Common {
class Error;
}

namespace Logging {

// The order of the operations is fixed. Called on any thread; texts and errors are lent for the call.
class Tracer {
public:
  virtual ~Tracer() = default;

  virtual void Trace(void* context, int32_t level, uint16_t module, uint16_t code, const char16_t* text) = 0;
  virtual void TraceEx(void* context, int32_t level, uint16_t module, uint16_t code, const char16_t* text,
                       const void* extra, uint32_t extraValue) = 0;
  virtual void TraceError(void* context, int32_t level, const Common::Error& error) = 0;
};

} // namespace Logging

extern "C" {

// Owned by the host, which may replace it: ask anew for every record.
Logging::Tracer* Logging_GetTracer();
}
