#include "fuzz/support.h"

#include <cstdio>
#include <cstdlib>

#include "host/runtime/settings.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  // The environment reaches every copy of the runtime, the host's too.
  setenv("VELMORA_SAFE_ASSERT", "log abort", 1);
  Host::ReportLanguage(Host::EnglishTextTable());
  return 0;
}

namespace Fuzzing {

void Require(bool condition, const char* promise) {
  if (!condition) {
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    std::abort();
  }
}

} // namespace Fuzzing
