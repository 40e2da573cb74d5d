add_subsystem(commands
  SOURCES
    enterprise/common/runtime/component_registry.cpp
    enterprise/tools/log/binding/command_binding.cpp
    enterprise/tools/log/binding/log_view_binding.cpp
    enterprise/tools/log/binding/optional_binding.cpp
    enterprise/tools/log/binding/type_meta_traits.cpp
  DEPENDS serialization
)
