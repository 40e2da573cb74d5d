#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

#include "core/common/error.h"
#include "enterprise/common/runtime/component_accessor.h"
#include "enterprise/common/runtime/component_ids.h"
#include "enterprise/common/runtime/error_codes.h"

namespace Por::Construction {
class UnitFactory;
}

namespace Runtime {

// Empty for a component that is known by its number only.
std::string GetComponentName(uint32_t id);

Common::Error MakeNotFoundError(uint32_t id);
Common::Error MakeBadCastError(uint32_t id, const char* interfaceName);

// Typed lookups in the host's components. Keeps nothing but the accessor, which must outlive it.
class ComponentRegistry {
public:
  explicit ComponentRegistry(ComponentAccessor& accessor) : accessor_(&accessor) {}

  bool HasComponent(uint32_t id) const { return accessor_->GetComponent(id) != nullptr; }

  // Null when the component is missing or does not offer the interface.
  template <typename Interface>
  Interface* Find(uint32_t id) const {
    Component* component = accessor_->GetComponent(id);
    return component ? Common::CastTo<Interface>(*component) : nullptr;
  }

  // Throws Errors::ComponentNotFound or Errors::ComponentBadCast.
  template <typename Interface>
  Interface& Get(uint32_t id) const {
    if (Interface* found = Find<Interface>(id))
      return *found;
    throw HasComponent(id) ? MakeBadCastError(id, typeid(Interface).name()) : MakeNotFoundError(id);
  }

  // The host's, which is no component. This binary's own stands in when the host has none.
  static Por::Construction::UnitFactory& GetViewUnitFactory();

private:
  ComponentAccessor* accessor_;
};

inline ComponentRegistry GetComponentRegistry(ComponentAccessor& accessor) { return ComponentRegistry(accessor); }

} // namespace Runtime
