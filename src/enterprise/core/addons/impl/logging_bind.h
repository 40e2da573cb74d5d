#pragma once

#include "core/common/trace.h"

namespace Logging {

// The trace sink that forwards every record to the host's tracer, which does its own filtering.
// Only the first one ever constructed registers itself, so no record reaches the host twice.
class Bind final : public Common::TraceLogic {
public:
  Bind();
  ~Bind() override;

  void Trace(int level, uint32_t module, uint32_t code, const char16_t* text) override;
  void Trace(void* context, int level, uint32_t module, uint32_t code, const char16_t* text) override;
  void TraceEx(int level, uint32_t module, uint32_t code, const char16_t* text, const void* extra,
               uint32_t extraValue) override;
  void TraceEx(void* context, int level, uint32_t module, uint32_t code, const char16_t* text, const void* extra,
               uint32_t extraValue) override;
  void TraceError(int level, const Common::Error& error) override;
  void TraceError(void* context, int level, const Common::Error& error) override;
  bool AcceptsAllLevels() const override { return true; }

private:
  const bool registered_;
};

} // namespace Logging
