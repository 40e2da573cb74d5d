#pragma once

// Links to other machines. Shared with the host: the order of the operations is fixed.

#include <cstdint>
#include <memory>
#include <string>

#include "enterprise/common/runtime/connectivity_provider.h"

namespace Runtime {

// A declared link.
class HostServiceAccessor : Common::NonCopyable {
public:
  virtual ~HostServiceAccessor() = default;

  // Connects and logs on anew on every call. The host's errors pass through.
  virtual Binding::AccessPointPtr GetAccessPoint() const = 0;
};

// Where links are declared. Each operation returns the id of the new link and connects to nothing yet.
class LinkDefinition : Common::NonCopyable {
public:
  virtual ~LinkDefinition() = default;

  virtual std::u16string AddLogonLink(uint32_t number, const std::u16string& machine, const LogonRecord& record) = 0;
  virtual std::u16string AddExplicitLogonLink(uint32_t number, const std::u16string& machine,
                                              const LogonRecord& record) = 0;
  virtual std::u16string AddCertificateLink(uint32_t number, const std::u16string& machine,
                                            const std::shared_ptr<Certificate>& certificate) = 0;
  virtual std::u16string AddTrustedCertificateLink(uint32_t number, const std::u16string& machine) = 0;
};

} // namespace Runtime
