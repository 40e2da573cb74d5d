#pragma once

#include <functional>
#include <map>
#include <string>
#include <typeinfo>

namespace Common {

// The key of an interface: the mangled name of a pointer to it, such as "PN3Tol12FactoryAddonE".
template <typename Interface>
const char* InterfaceKey() {
  return typeid(Interface*).name();
}

// Interface discovery by name, which needs no type information in common between binaries.
// Shared with the host: the order of the operations is fixed. Always inherited virtually.
class DynamicCaster {
public:
  virtual ~DynamicCaster() = default;

  // The object's subobject of exactly the interface that the key names, or null.
  virtual void* Cast(const char* key) = 0;
};

template <typename Interface>
Interface* CastTo(DynamicCaster& object) {
  return static_cast<Interface*>(object.Cast(InterfaceKey<Interface>()));
}

// Answers from a map that constructors fill and nothing changes afterwards, so Cast needs no lock.
class DynamicCasterImpl : public virtual DynamicCaster {
public:
  void* Cast(const char* key) override {
    if (!key)
      return nullptr;
    const auto found = interfaces_.find(key);
    return found != interfaces_.end() ? found->second : nullptr;
  }

protected:
  // Does nothing when the class under construction does not derive from the interface.
  template <typename Interface>
  void RegisterInterface() {
    if (auto* subobject = dynamic_cast<Interface*>(this))
      interfaces_[InterfaceKey<Interface>()] = subobject;
  }

private:
  std::map<std::string, void*, std::less<>> interfaces_;
};

} // namespace Common
