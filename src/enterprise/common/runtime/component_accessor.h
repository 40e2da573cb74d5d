#pragma once

#include <cstdint>

#include "core/common/dynamic_caster.h"

namespace Runtime {

// A service of the host. Its interfaces are found by key.
class Component : public virtual Common::DynamicCaster {};

// The host's components by number. Shared with the host: the order of the operations is fixed.
class ComponentAccessor {
public:
  virtual ~ComponentAccessor() = default;

  // Null when the host has no such component. The component stays the host's.
  virtual Component* GetComponent(uint32_t id) = 0;
};

} // namespace Runtime
