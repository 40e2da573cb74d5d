add_subsystem(commands
  SOURCES
    enterprise/common/runtime/component_registry.cpp
  DEPENDS runtime
)
