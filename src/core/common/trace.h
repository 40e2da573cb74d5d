#pragma once

#include <cstdint>

#include "core/common/error.h"
#include "core/common/non_copyable.h"

namespace Common {

namespace TraceLevel {

inline constexpr int Handled = 1;   // A failure that was dealt with and is only reported.
inline constexpr int Stack = 2;     // Stack logging. Also the threshold until the host sets one.
inline constexpr int Failure = 4;   // A failure that no caller is left to hear of, or that one should.
inline constexpr int Assertion = 5; // A failed internal check.

} // namespace TraceLevel

// A sink of trace records. The order of the operations is fixed. Called on any thread; texts and errors are
// lent for the call. The dispatcher uses only the forms with a context.
class TraceLogic : NonCopyable {
public:
  virtual ~TraceLogic() = default;

  virtual void Trace(int level, uint32_t module, uint32_t code, const char16_t* text) = 0;
  virtual void Trace(void* context, int level, uint32_t module, uint32_t code, const char16_t* text) = 0;
  virtual void TraceEx(int level, uint32_t module, uint32_t code, const char16_t* text, const void* extra,
                       uint32_t extraValue) = 0;
  virtual void TraceEx(void* context, int level, uint32_t module, uint32_t code, const char16_t* text,
                       const void* extra, uint32_t extraValue) = 0;
  virtual void TraceError(int level, const Error& error) = 0;
  virtual void TraceError(void* context, int level, const Error& error) = 0;

  // True exempts the sink from the threshold.
  virtual bool AcceptsAllLevels() const { return false; }
};

// Any thread. Records are dropped while no sink is registered. What a sink throws is dropped with the record, so
// these may be called from destructors and catch blocks.
void Trace(int level, uint32_t module, uint32_t code, const char16_t* text);
void TraceWithContext(void* context, int level, uint32_t module, uint32_t code, const char16_t* text);
void TraceError(int level, const Error& error);

// Not guarded: only while no other thread traces, that is at load and unload. The sink is not owned.
void RegisterTraceLogic(TraceLogic* sink);
void UnregisterTraceLogic(TraceLogic* sink);

// Sinks receive the records of this level and above.
void SetTraceLevel(int level);

} // namespace Common
