#pragma once

#include "enterprise/core/addons/addon.h"

namespace Core {

class Module : Common::NonCopyable {
public:
  virtual ~Module() = default;

  // Hands the module's own add-ons to the host, after those of the triggers. Defined where they are.
  void RegisterAddons(AddonHost& host);
};

} // namespace Core
