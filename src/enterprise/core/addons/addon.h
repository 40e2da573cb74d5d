#pragma once

// What the host and the module's add-ons know of each other. The order of the operations is fixed.

#include <cstdint>
#include <memory>
#include <string>

#include "core/common/dynamic_caster.h"
#include "core/common/error.h"
#include "core/common/non_copyable.h"

namespace Core {

// The host's loader of further modules. This module never calls one.
class AddonsLoader {
public:
  virtual Common::Error LoadModule(const std::u16string& path) = 0;
  virtual void UnloadModules() = 0;
  virtual ~AddonsLoader() = default;
};

class AddonLoaderProvider : Common::NonCopyable {
public:
  virtual ~AddonLoaderProvider() = default;

  virtual std::shared_ptr<AddonsLoader> GetLoader() = 0;
};

struct AddonEnvironment {
  AddonLoaderProvider* provider; // Stays the host's.
  uint32_t traceLevel;
};

// What an add-on offers beyond this is found through Cast. The host destroys it before unloading the module.
class Addon : public virtual Common::DynamicCaster {
public:
  virtual std::string GetName() const = 0;
  virtual uint32_t GetVersion() const = 0;

  // Called before any other use. The environment is module-wide: the last call wins.
  virtual void Initialize(const AddonEnvironment& environment) = 0;
};

// The host's sink for add-ons.
class AddonHost {
public:
  // Takes the add-on by moving it out of the holder. One that is left there is destroyed after the call.
  virtual void AddAddon(std::unique_ptr<Addon>& addon) = 0;

protected:
  ~AddonHost() = default;
};

inline void HandOver(AddonHost& host, std::unique_ptr<Addon> holder) { host.AddAddon(holder); }

template <typename ConcreteAddon>
void HandOver(AddonHost& host) {
  HandOver(host, std::make_unique<ConcreteAddon>());
}

} // namespace Core

// The module's one export. Hands a fresh set of add-ons to the host on every call and catches nothing.
extern "C" void LoadAddons(Core::AddonHost* host);
