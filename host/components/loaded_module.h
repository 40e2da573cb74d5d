#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "enterprise/core/addons/addon.h"
#include "host/components/errors.h"

namespace Host {

// A shared object opened with dlopen, every symbol bound at once. Throws Errors::ModuleNotLoaded.
class SharedObject : Common::NonCopyable {
public:
  explicit SharedObject(const std::filesystem::path& path);
  ~SharedObject();

  template <typename Function>
  Function& Get(const char* name) const {
    return *reinterpret_cast<Function*>(Find(name));
  }

private:
  void* Find(const char* name) const;

  void* handle_;
};

// A module with its add-ons, taken over and initialized. Throws Errors::ModuleNotLoaded when the file is not one.
// Everything obtained from the add-ons, errors included, must be gone before this is destroyed.
class LoadedModule final : Core::AddonHost {
public:
  explicit LoadedModule(const std::filesystem::path& path);

  // In the order of hand-over.
  const std::vector<std::unique_ptr<Core::Addon>>& Addons() const { return addons_; }

  // That interface of each add-on that has it.
  template <typename Interface>
  std::vector<Interface*> Offering() const {
    std::vector<Interface*> interfaces;
    for (const auto& addon : addons_) {
      if (auto* found = Common::CastTo<Interface>(*addon))
        interfaces.push_back(found);
    }
    return interfaces;
  }

private:
  void AddAddon(std::unique_ptr<Core::Addon>& addon) override { addons_.push_back(std::move(addon)); }

  SharedObject object_;
  std::vector<std::unique_ptr<Core::Addon>> addons_;
};

} // namespace Host
