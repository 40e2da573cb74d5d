#pragma once

#include "enterprise/common/runtime/component_ids.h"
#include "enterprise/tools/log/binding/log_view_manager.h"
#include "host/components/component_table.h"
#include "host/components/connectivity_provider.h"
#include "host/components/lock_manager.h"
#include "host/components/post_office_registry.h"

namespace Host {

// The components that the module expects of a host. The logs come from outside, and are missing until then.
class StandardComponents final : public ComponentTable {
public:
  StandardComponents() {
    Set<Runtime::ConnectivityProvider>(Runtime::ComponentIds::ConnectivityProvider, connectivity_);
    Set<Locking::LockManager>(Runtime::ComponentIds::LockManager, locks_);
    Set<Dml::PostOfficeRegistry>(Runtime::ComponentIds::PostOfficeRegistry, postOffices_);
  }

  // The manager stays the caller's.
  void SetLogs(LogViewManagement::LogViewManager& logs) {
    Set<LogViewManagement::LogViewManager>(Runtime::ComponentIds::LogViewManager, logs);
  }

  LockManager& Locks() { return locks_; }
  PostOfficeRegistry& PostOffices() { return postOffices_; }

private:
  ConnectivityProvider connectivity_;
  LockManager locks_;
  PostOfficeRegistry postOffices_;
};

} // namespace Host
