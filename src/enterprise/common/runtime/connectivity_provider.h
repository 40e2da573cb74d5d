#pragma once

// The host's sessions on other machines. The order of the operations is fixed; the reserved ones are the host's
// own. A failure is thrown as a Common::Error.

#include <cstdint>
#include <memory>
#include <string>

#include "core/common/guid.h"
#include "core/common/non_copyable.h"

namespace Binding {

class AccessPoint : Common::NonCopyable {
public:
  virtual ~AccessPoint() = default;

  virtual void Reserved2() {}
  virtual void Reserved3() {}
  virtual void Reserved4() {}
  virtual void Reserved5() {}
  virtual void Reserved6() {}
  virtual void Reserved7() {}
  virtual void Reserved8() {}
  virtual void Reserved9() {}
  virtual Common::Guid GetSessionId() const = 0;
};

using AccessPointPtr = std::shared_ptr<AccessPoint>;

} // namespace Binding

namespace Runtime {

// Both mean something to the host only; the module just carries them.
class Certificate;
struct LogonRecord {
  std::u16string first;
  std::u16string second;
};

class Session : Common::NonCopyable {
public:
  virtual ~Session() = default;

  // Outlives the session and its connection.
  virtual Binding::AccessPointPtr GetAccessPoint() = 0;
};

class Connection : Common::NonCopyable {
public:
  virtual ~Connection() = default;

  virtual std::unique_ptr<Session> Logon(const LogonRecord& record) = 0;
  virtual std::unique_ptr<Session> ExplicitLogon(const LogonRecord& record) = 0;
  virtual std::unique_ptr<Session> TrustedCertificateLogon() = 0;
  virtual std::unique_ptr<Session> CertificateLogon(const std::shared_ptr<Certificate>& certificate) = 0;
};

class ConnectivityProvider : Common::NonCopyable {
public:
  virtual ~ConnectivityProvider() = default;

  virtual std::unique_ptr<Connection> Connect(uint32_t number, const std::u16string& machine) = 0;
};

} // namespace Runtime
