/*
 * Connects the log provider to the host's post office registry. The add-on looks up the log view
 * manager and the registry among the host's components and hands them to a life cycle, which on
 * start registers one shared provider under four class names and on stop drops those
 * registrations. The registration objects do the actual work: creating one registers, destroying
 * it unregisters, and both wait for the registry.
 */
#include "enterprise/common/logging/dml/dml_provider_addon.h"

#include "enterprise/common/dml/post_office_registration.h"
#include "enterprise/common/logging/dml/dml_provider.h"
#include "enterprise/common/logging/dml/log_records.h"
#include "enterprise/common/runtime/component_registry.h"
#include "enterprise/service/addon/addon_base.h"
#include "enterprise/service/addon/lifecycle_base.h"

namespace Logging {
namespace {

using LogViewManagement::LogViewManager;

class DmlProviderLifeCycle final : public Core::ServiceAddonLifeCycleBase {
public:
  DmlProviderLifeCycle(LogViewManager& manager, Dml::PostOfficeRegistry& registry,
                       Por::Construction::UnitFactory& factory)
      : manager_(manager), registry_(registry), factory_(factory) {}

private:
  // A refusal leaves the classes before it registered, for Stop or the destructor to remove.
  void DoStart() override {
    // One provider serves all four classes, which works because it keeps no state between
    // requests. The registrations share its ownership, so it lives on after this function returns.
    const auto provider = std::make_shared<DmlProvider>(manager_, factory_);
    const auto serve = [&](const char16_t* className) {
      return Dml::MakePostOfficeRegistration(className, provider, registry_, factory_);
    };
    activityLog_ = serve(ActivityLog::ClassName);
    activityLogFile_ = serve(ActivityLogFile::ClassName);
    activityLogZipFile_ = serve(ActivityLogZipFile::ClassName);
    applicationLogZipFile_ = serve(ApplicationLogZipFile::ClassName);
  }

  void DoStop() override {
    // Resetting an empty pointer does nothing, so this also suits a start that was refused
    // halfway, and a second stop.
    activityLogZipFile_.reset();
    activityLogFile_.reset();
    activityLog_.reset();
    applicationLogZipFile_.reset();
  }

  std::string GetName() const override { return "Logging::DmlProviderLifeCycle"; }

  // Borrowed from the host and used by the provider too, so they must outlive the registrations
  // below.
  LogViewManager& manager_;
  Dml::PostOfficeRegistry& registry_;
  Por::Construction::UnitFactory& factory_;
  std::shared_ptr<Dml::PostOfficeRegistration> activityLog_;
  std::shared_ptr<Dml::PostOfficeRegistration> activityLogFile_;
  std::shared_ptr<Dml::PostOfficeRegistration> activityLogZipFile_;
  std::shared_ptr<Dml::PostOfficeRegistration> applicationLogZipFile_;
};

class DmlProviderAddon final : public Core::ServiceAddonBase {
public:
  std::string GetName() const override { return "Logging::DmlProviderAddon"; }

private:
  std::shared_ptr<Core::ServiceAddOnLifeCycle> CreateLifeCycle(Runtime::ComponentAccessor& accessor) override {
    const Runtime::ComponentRegistry components = Runtime::GetComponentRegistry(accessor);
    auto& manager = components.Get<LogViewManager>(Runtime::ComponentIds::LogViewManager);
    auto& registry = components.Get<Dml::PostOfficeRegistry>(Runtime::ComponentIds::PostOfficeRegistry);
    return std::make_shared<DmlProviderLifeCycle>(manager, registry, Runtime::ComponentRegistry::GetViewUnitFactory());
  }
};

} // namespace

std::unique_ptr<Core::Addon> CreateDmlProviderAddon() { return std::make_unique<DmlProviderAddon>(); }

} // namespace Logging
