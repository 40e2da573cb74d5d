#pragma once

#include <atomic>

#include "core/common/error.h"
#include "enterprise/common/async/action.h"
#include "enterprise/common/async/error_codes.h"

namespace Async {

// A code with its text as it stood when the module was loaded, and the error made of them on first use.
class ErrorDescriptor : Common::NonCopyable {
public:
  ErrorDescriptor(uint32_t code, Common::MessageKey key);
  ~ErrorDescriptor();

  // The process-wide Errors::NotCompleted error, valid until unload. Any thread.
  static const Common::Error& Get();

private:
  struct Published;

  const uint32_t code_;
  const char16_t* const text_;
  std::atomic<Published*> error_{nullptr};
};

Common::Error MakeCancelledError(LineTag tag);
Common::Error MakeDescriptionError(const Description& description);

} // namespace Async
