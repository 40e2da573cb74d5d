/*
 * Passes the module's trace records on to the host's tracer. The Bind that registers itself also
 * unregisters itself when destroyed. The tracer is asked for anew with each record, and a record
 * is dropped while there is none. The overloads without a context go through those with one,
 * passing null.
 */
#include "enterprise/core/addons/impl/logging_bind.h"

#include <atomic>

#include "ext/logging.h"

namespace Logging {
namespace {

constinit std::atomic<uint32_t> ConstructedBinds{0};

} // namespace

// The post-increment yields the old count, so just the Bind that sees 0 registers. The destructor
// does not lower the count.
Bind::Bind() : registered_(ConstructedBinds++ == 0) {
  if (registered_)
    Common::RegisterTraceLogic(this);
}

Bind::~Bind() {
  if (registered_)
    Common::UnregisterTraceLogic(this);
}

void Bind::Trace(int level, uint32_t module, uint32_t code, const char16_t* text) {
  Trace(nullptr, level, module, code, text);
}

// Module and code are cut to their low 16 bits: 0x12345 goes out as 0x2345.
void Bind::Trace(void* context, int level, uint32_t module, uint32_t code, const char16_t* text) {
  if (Tracer* tracer = Logging_GetTracer())
    tracer->Trace(context, level, static_cast<uint16_t>(module), static_cast<uint16_t>(code), text);
}

void Bind::TraceEx(int level, uint32_t module, uint32_t code, const char16_t* text, const void* extra,
                   uint32_t extraValue) {
  TraceEx(nullptr, level, module, code, text, extra, extraValue);
}

void Bind::TraceEx(void* context, int level, uint32_t module, uint32_t code, const char16_t* text, const void* extra,
                   uint32_t extraValue) {
  if (Tracer* tracer = Logging_GetTracer())
    tracer->TraceEx(context, level, static_cast<uint16_t>(module), static_cast<uint16_t>(code), text, extra,
                    extraValue);
}

void Bind::TraceError(int level, const Common::Error& error) { TraceError(nullptr, level, error); }

void Bind::TraceError(void* context, int level, const Common::Error& error) {
  if (Tracer* tracer = Logging_GetTracer())
    tracer->TraceError(context, level, error);
}

} // namespace Logging
