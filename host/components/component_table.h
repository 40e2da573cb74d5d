#pragma once

#include <cstring>
#include <map>

#include "core/common/non_copyable.h"
#include "enterprise/common/runtime/component_accessor.h"

namespace Host {

// Offers any objects as components. Lookups may come from any thread, but not while the table is being changed.
class ComponentTable : public Runtime::ComponentAccessor, Common::NonCopyable {
public:
  // Makes the object, which stays the caller's, the component of that number. Name the interface:
  //
  //   table.Set<Locking::LockManager>(Runtime::ComponentIds::LockManager, locks);
  template <typename Interface>
  void Set(uint32_t id, std::type_identity_t<Interface>& object) {
    Remove(id);
    components_.try_emplace(id, Common::InterfaceKey<Interface>(), &object);
  }

  void Remove(uint32_t id) { components_.erase(id); }

  Runtime::Component* GetComponent(uint32_t id) override {
    const auto found = components_.find(id);
    return found != components_.end() ? &found->second : nullptr;
  }

private:
  class Entry final : public Runtime::Component {
  public:
    Entry(const char* key, void* object) : key_(key), object_(object) {}

    void* Cast(const char* key) override { return std::strcmp(key, key_) == 0 ? object_ : nullptr; }

  private:
    const char* key_;
    void* object_;
  };

  std::map<uint32_t, Entry> components_;
};

} // namespace Host
