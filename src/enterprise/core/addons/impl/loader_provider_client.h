#pragma once

#include "enterprise/core/addons/addon.h"

namespace Core {

// Hands out loaders that refuse every module.
class NullAddonLoaderProvider final : public AddonLoaderProvider {
public:
  std::shared_ptr<AddonsLoader> GetLoader() override;
};

// Remembers the host's loader provider for the whole module. Any thread.
class AddonLoaderProviderClient {
public:
  // Replacing one provider by another, or by null, is reported and then done.
  static void SetInstance(AddonLoaderProvider* provider);

  // The host's provider, or the null provider while there is none.
  static AddonLoaderProvider& GetInstance();
};

} // namespace Core
