#pragma once

// The host's logging library.

#include <cstdarg>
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

// Identifies a place in the code to Logging_LogWithTag.
uint64_t Logging_BuildLineTag(const char* file, const char* function, uint32_t line);

// Logs one line, formatted as by vprintf. A null channel is the default one.
void Logging_LogWithTag(const char* channel, int32_t level, const char* format, va_list arguments, uint64_t tag);

// These return 0 on success. A text that they hand out is UTF-8 and goes back to Logging_Free; when there is
// none, the variable is left alone.
int Logging_Control(const char* configuration, char** answer);
int Logging_GetDefaultChannel(char** name);
int Logging_GetProperty(const char* channel, const char* property, char** value, uint32_t flags);
int Logging_GetDWordProperty(const char* channel, const char* property, uint32_t* value, uint32_t flags);

void Logging_Free(void* text);
}
