#include "host/components/loaded_module.h"

#include <dlfcn.h>

#include <string>

#include "core/common/trace.h"
#include "enterprise/core/addons/impl/loader_provider_client.h"

namespace Host {
namespace {

[[noreturn]] void ThrowLoaderError() {
  const char* reason = dlerror();
  throw MakeError(Errors::ModuleNotLoaded,
                  std::string("Cannot load the module: ") + (reason ? reason : "unknown reason"));
}

} // namespace

// With "./" in front of a relative path, because dlopen would look for a bare name in the library path.
SharedObject::SharedObject(const std::filesystem::path& path)
    : handle_(dlopen(("." / path).c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_)
    ThrowLoaderError();
}

SharedObject::~SharedObject() { dlclose(handle_); }

void* SharedObject::Find(const char* name) const {
  void* symbol = dlsym(handle_, name);
  if (!symbol)
    ThrowLoaderError();
  return symbol;
}

LoadedModule::LoadedModule(const std::filesystem::path& path) : object_(path) {
  // One provider for the process, because a module that is loaded twice is shared and accepts only one.
  static Core::NullAddonLoaderProvider provider;

  object_.Get<decltype(LoadAddons)>("LoadAddons")(this);
  for (const auto& addon : addons_)
    addon->Initialize({&provider, Common::TraceLevel::Stack});
}

} // namespace Host
