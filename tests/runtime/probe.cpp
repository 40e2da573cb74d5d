// A plug-in with a fresh copy of the runtime, for what can only be seen from load to unload.

#include "core/common/guid.h"
#include "core/common/localized_text.h"
#include "enterprise/common/async/error.h"

extern "C" {

const char16_t* ProbeText() { return Common::GetLocalizedText(JobCancelledKey); }

void ProbeThrow() { throw Async::MakeCancelledError({}).AddPosixError(EINTR); }

bool ProbeCatch(void (*thrower)(), uint32_t code) {
  try {
    thrower();
  } catch (const Common::Error& error) {
    return error.Code() == code;
  }
  return false;
}

void ProbeCreateLazyStatics() {
  Common::Guid().Create(Common::Guid::RandomKind);
  uint32_t length = 0;
  const auto bytes = Common::Error::Serialize(Async::ErrorDescriptor::Get(), length);
  Common::Error::Deserialize(bytes.get(), length);
}
}
