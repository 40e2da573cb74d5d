// ICU keeps caches for the life of the process. If the library left with the module, each unloading would leak
// them, and u_cleanup is not ours to call, because the host may be using ICU too. So the library stays.

#include <dlfcn.h>
#include <unicode/ucnv.h>

namespace {

bool KeepIcuLoaded() noexcept {
  Dl_info icu{};
  Dl_info self{};
  if (!dladdr(reinterpret_cast<void*>(&ucnv_open), &icu) || !dladdr(reinterpret_cast<void*>(&KeepIcuLoaded), &self))
    return false;
  // Linked statically, ICU could stay only by keeping the module.
  if (icu.dli_fbase == self.dli_fbase)
    return false;
  void* library = dlopen(icu.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return library && dlclose(library) == 0;
}

[[maybe_unused]] const bool IcuStays = KeepIcuLoaded();

} // namespace
