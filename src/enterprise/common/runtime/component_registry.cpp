#include "enterprise/common/runtime/component_registry.h"

#include "core/common/format_message.h"
#include "enterprise/common/por/access/const_unit.h"

namespace Runtime {
namespace {

constexpr Common::SourceFile Source{"enterprise/common/runtime/component_registry", 0x09B831D6CA0AB041};

struct ComponentName {
  uint32_t id;
  const char* name;
};

// As the host spells them.
constexpr ComponentName ComponentNameTable[] = {
    {144, "TaskManagement::TaskManager"},
    {145, "MachineManagement::MachineManager"},
    {182, "ConfigurationManagement::ConfigurationManager"},
    {272, "Dml::PostOffice"},
    {273, "Dml::ObjectRegistry"},
    {292, "EnvironmentAccessor"},
    {298, "Por::UnitFactoryProvider"},
    {304, "Tol::MesssageProcessor"},
    {319, "Messaging::MessagingSystem"},
    {344, "Core::Sessions::SessionManager"},
};

} // namespace

std::string GetComponentName(uint32_t id) {
  for (const ComponentName& entry : ComponentNameTable) {
    if (entry.id == id)
      return entry.name;
  }
  return {};
}

Common::Error MakeNotFoundError(uint32_t id) {
  if (const std::string name = GetComponentName(id); !name.empty())
    return {Errors::ComponentNotFound, Common::FormatMessage(ComponentNotFoundByNameKey, name),
            Source.Tag("MakeNotFoundError", 67)};
  return {Errors::ComponentNotFound, Common::FormatMessage(ComponentNotFoundByNumberKey, id),
          Source.Tag("MakeNotFoundError", 68)};
}

Common::Error MakeBadCastError(uint32_t id, const char* interfaceName) {
  if (const std::string name = GetComponentName(id); !name.empty())
    return {Errors::ComponentBadCast, Common::FormatMessage(ComponentBadCastByNameKey, name, interfaceName),
            Source.Tag("MakeBadCastError", 75)};
  return {Errors::ComponentBadCast, Common::FormatMessage(ComponentBadCastByNumberKey, id, interfaceName),
          Source.Tag("MakeBadCastError", 76)};
}

Por::Construction::UnitFactory& ComponentRegistry::GetViewUnitFactory() {
  Por::Construction::UnitFactory* factory = Por::GetViewUnitFactory();
  return factory ? *factory : Por::GetDefaultUnitFactory();
}

} // namespace Runtime
