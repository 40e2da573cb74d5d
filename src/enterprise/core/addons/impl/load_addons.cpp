/*
 * Fills the host, which must not be null, triggers going first.
 */
#include "enterprise/core/addons/impl/addon_controller.h"
#include "enterprise/core/addons/impl/module.h"

void LoadAddons(Core::AddonHost* host) {
  Core::Module module;
  Core::RunTriggers(*host);
  module.RegisterAddons(*host);
}
