#pragma once

#include <memory>

#include "enterprise/core/addons/addon.h"

namespace Core {

// Lets a framework contribute add-ons without the module naming them.
class AddonLoadingTrigger : Common::NonCopyable {
public:
  virtual ~AddonLoadingTrigger() = default;

  virtual void Load(AddonHost& host) = 0;
};

// The module's triggers. While it exists, the module's trace is linked to the host's tracer.
class AddonController : Common::NonCopyable {
public:
  virtual ~AddonController() = default;

  // Created on first use, destroyed at unload.
  static AddonController& Instance();

  // Only during static initialization: the list has no lock.
  virtual void AddTrigger(std::unique_ptr<AddonLoadingTrigger> trigger) = 0;
};

// Runs every trigger, in the order of registration.
void RunTriggers(AddonHost& host);

} // namespace Core
