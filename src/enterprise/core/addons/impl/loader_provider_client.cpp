/*
 * Keeps one module-wide pointer to the host's loader provider and falls back to a provider whose
 * loaders refuse every module, so that callers get a reference in either case.
 */
#include "enterprise/core/addons/impl/loader_provider_client.h"

#include "core/common/unix/mutex.h"
#include "core/common/unix/recursive_semaphore_lock.h"
#include "enterprise/core/error_codes.h"

namespace Core {
namespace {

constexpr Common::SourceFile Source{"enterprise/core/addons/impl/loader_provider_client"};

class NullAddonLoader final : public AddonsLoader {
public:
  Common::Error LoadModule(const std::u16string&) override {
    return {Errors::NullLoaderUsed, "Null AddonLoader is being used.", Source.Tag("LoadModule", 35)};
  }

  void UnloadModules() override {}
};

constinit RecursiveSemaphoreLock Lock;
const RecursiveSemaphoreLock::Teardown LockTeardown{Lock};
constinit NullAddonLoaderProvider NullProvider;
constinit AddonLoaderProvider* Current = nullptr;

} // namespace

std::shared_ptr<AddonsLoader> NullAddonLoaderProvider::GetLoader() { return std::make_shared<NullAddonLoader>(); }

void AddonLoaderProviderClient::SetInstance(AddonLoaderProvider* provider) {
  const Common::ScopedLock lock(Lock);
  // Passing the current provider again is accepted, so several add-ons can be initialized from the
  // same environment.
  Source.Check(!Current || Current == provider,
               "!\"AddonLoaderProviderClient: global instance is being set more than once.\"", 79);
  Current = provider;
}

AddonLoaderProvider& AddonLoaderProviderClient::GetInstance() {
  const Common::ScopedLock lock(Lock);
  // The lock covers the choice, not the later use of the reference, so the provider must outlive
  // its users.
  return Current ? *Current : NullProvider;
}

} // namespace Core
