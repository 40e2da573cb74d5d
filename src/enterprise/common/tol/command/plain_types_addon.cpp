// Nothing refers to this file: its trigger registers itself when the module is loaded.

#include "core/common/text_encoding.h"
#include "enterprise/common/por/type_declaration_addon.h"
#include "enterprise/core/addons/impl/addon_controller.h"
#include "enterprise/core/addons/impl/addon_impl.h"

namespace Tol {
namespace {

// Declares every registered plain-object type to the host, in the order of the names.
class PlainTypesAddon final : public Core::AddonImpl, public Por::TypeDeclarationAddon {
public:
  PlainTypesAddon() { RegisterInterface<Por::TypeDeclarationAddon>(); }

  std::string GetName() const override { return "Tol::PlainTypesAddon"; }
  uint32_t GetVersion() const override { return 1; }

  Common::Error DeclareTypes(Por::TypeRegistrar& registrar) override {
    for (const auto& [name, creator] : Por::GetRegisteredPlainTypes())
      registrar.DeclareType(Common::ToUtf8(name), creator);
    return Common::SuccessError;
  }

  std::string GetText() const override { return {}; }
};

class Trigger final : public Core::AddonLoadingTrigger {
public:
  void Load(Core::AddonHost& host) override { Core::HandOver<PlainTypesAddon>(host); }
};

const struct TriggerRegistration {
  TriggerRegistration() { Core::AddonController::Instance().AddTrigger(std::make_unique<Trigger>()); }
} Registration;

} // namespace
} // namespace Tol
