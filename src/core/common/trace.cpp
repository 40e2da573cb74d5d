#include "core/common/trace.h"

#include <atomic>
#include <set>

#include "core/common/host_call.h"

namespace Common {
namespace {

constinit std::atomic<int> Threshold{TraceLevel::Stack};

class CompositeTraceLogic final : public TraceLogic {
public:
  void Add(TraceLogic* sink) { sinks_.insert(sink); }
  void Remove(TraceLogic* sink) { sinks_.erase(sink); }
  bool IsEmpty() const { return sinks_.empty(); }

  void Trace(int, uint32_t, uint32_t, const char16_t*) override {}

  void Trace(void* context, int level, uint32_t module, uint32_t code, const char16_t* text) override {
    Dispatch(level, [&](TraceLogic& sink) { sink.Trace(context, level, module, code, text); });
  }

  void TraceEx(int, uint32_t, uint32_t, const char16_t*, const void*, uint32_t) override {}

  void TraceEx(void* context, int level, uint32_t module, uint32_t code, const char16_t* text, const void* extra,
               uint32_t extraValue) override {
    Dispatch(level, [&](TraceLogic& sink) { sink.TraceEx(context, level, module, code, text, extra, extraValue); });
  }

  void TraceError(int, const Error&) override {}

  void TraceError(void* context, int level, const Error& error) override {
    Dispatch(level, [&](TraceLogic& sink) { sink.TraceError(context, level, error); });
  }

private:
  // A record that a sink cannot take is lost for that sink alone. Nothing else is: destructors and catch blocks
  // trace, so every call into a sink is a closed one.
  template <typename Deliver>
  void Dispatch(int level, Deliver deliver) {
    for (TraceLogic* sink : sinks_) {
      HostCall::Close([&] {
        if (level >= Threshold || sink->AcceptsAllLevels())
          deliver(*sink);
      });
    }
  }

  std::set<TraceLogic*> sinks_;
};

// Owned by its sinks together, not by a static: it must outlive every static object that is a sink.
constinit CompositeTraceLogic* Dispatcher = nullptr;

} // namespace

void Trace(int level, uint32_t module, uint32_t code, const char16_t* text) {
  TraceWithContext(nullptr, level, module, code, text);
}

void TraceWithContext(void* context, int level, uint32_t module, uint32_t code, const char16_t* text) {
  if (Dispatcher)
    Dispatcher->Trace(context, level, module, code, text);
}

void TraceError(int level, const Error& error) {
  if (Dispatcher)
    Dispatcher->TraceError(nullptr, level, error);
}

void RegisterTraceLogic(TraceLogic* sink) {
  if (!Dispatcher)
    Dispatcher = new CompositeTraceLogic;
  Dispatcher->Add(sink);
}

void UnregisterTraceLogic(TraceLogic* sink) {
  if (!Dispatcher)
    return;
  Dispatcher->Remove(sink);
  if (Dispatcher->IsEmpty())
    delete std::exchange(Dispatcher, nullptr);
}

void SetTraceLevel(int level) { Threshold = level; }

} // namespace Common
