#include <atomic>
#include <mutex>

#include "core/common/text_encoding.h"
#include "enterprise/core/addons/impl/logging_bind.h"
#include "ext/logging.h"
#include "host/runtime/error_text.h"
#include "host/runtime/settings.h"

namespace Host {
namespace {

constinit std::atomic<int> Threshold{0};

class ListeningTracer final : public Logging::Tracer {
public:
  void SetListener(std::function<void(const TraceRecord&)> listener) {
    const std::scoped_lock lock(mutex_);
    listener_ = std::move(listener);
  }

  void Trace(void*, int32_t level, uint16_t module, uint16_t code, const char16_t* text) override {
    Deliver({level, module, code, Common::ToUtf8(text), false});
  }

  void TraceEx(void* context, int32_t level, uint16_t module, uint16_t code, const char16_t* text, const void*,
               uint32_t) override {
    Trace(context, level, module, code, text);
  }

  void TraceError(void*, int32_t level, const Common::Error& error) override {
    Deliver(
        {level, Common::ErrorModule(error.Code()), Common::ErrorCodeNumber(error.Code()), DescribeError(error), true});
  }

private:
  void Deliver(const TraceRecord& record) {
    const std::scoped_lock lock(mutex_);
    if (listener_ && record.level >= Threshold)
      listener_(record);
  }

  std::mutex mutex_;
  std::function<void(const TraceRecord&)> listener_;
};

ListeningTracer TheTracer;

// This library has a copy of the runtime of its own, whose records belong in the same trace.
Logging::Bind OwnTrace;

} // namespace

void SetTraceListener(std::function<void(const TraceRecord&)> listener) { TheTracer.SetListener(std::move(listener)); }

void SetTraceThreshold(int level) { Threshold = level; }

int GetTraceThreshold() { return Threshold; }

} // namespace Host

Logging::Tracer* Logging_GetTracer() { return &Host::TheTracer; }
