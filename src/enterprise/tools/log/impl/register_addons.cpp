#include "enterprise/core/addons/impl/module.h"

void Core::Module::RegisterAddons(AddonHost& /*host*/) {}
