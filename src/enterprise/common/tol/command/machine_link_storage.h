#pragma once

#include <map>

#include "enterprise/common/runtime/link_definition.h"

namespace Tol {

using Links = std::map<std::u16string, std::shared_ptr<Runtime::HostServiceAccessor>>;

// Collects the links that a command declares, under the ids "1", "2" and so on. The provider must outlive them.
class MachineLinkStorage final : public Runtime::LinkDefinition {
public:
  explicit MachineLinkStorage(Runtime::ConnectivityProvider& provider) : provider_(provider) {}

  std::u16string AddLogonLink(uint32_t number, const std::u16string& machine,
                              const Runtime::LogonRecord& record) override;
  std::u16string AddExplicitLogonLink(uint32_t number, const std::u16string& machine,
                                      const Runtime::LogonRecord& record) override;
  std::u16string AddCertificateLink(uint32_t number, const std::u16string& machine,
                                    const std::shared_ptr<Runtime::Certificate>& certificate) override;
  std::u16string AddTrustedCertificateLink(uint32_t number, const std::u16string& machine) override;

  const Links& StoredLinks() const { return storedLinks_; }

private:
  std::u16string Store(std::shared_ptr<Runtime::HostServiceAccessor> link);

  Runtime::ConnectivityProvider& provider_;
  Links storedLinks_;
  uint32_t linkCounter_ = 0;
};

} // namespace Tol
