// A host that does not use ICU itself. Loads, uses and unloads the plug-in that it is given, several times.

#include <dlfcn.h>

#include <cstdio>

#include "host/components/loaded_module.h"

namespace {

int Fail(const char* reason) {
  std::fprintf(stderr, "%s\n", reason);
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2)
    return Fail("expected the path of a plug-in");
  for (int round = 0; round < 3; ++round) {
    if (!Host::SharedObject(argv[1]).Get<bool()>("ProbeConvertNames")())
      return Fail("the conversion failed");
    if (dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD))
      return Fail("the plug-in is still loaded");
  }
}
