#pragma once

#include "enterprise/common/runtime/connectivity_provider.h"
#include "host/components/errors.h"

namespace Host {

// Of a host that stands alone.
class ConnectivityProvider final : public Runtime::ConnectivityProvider {
public:
  std::unique_ptr<Runtime::Connection> Connect(uint32_t /*number*/, const std::u16string& machine) override {
    throw MakeError(Errors::NoRemoteMachines,
                    "Cannot connect to '" + Common::ToUtf8(machine) + "': this host reaches no other machines.");
  }
};

} // namespace Host
