#include "enterprise/common/tol/command/machine_link_storage.h"

#include <tuple>
#include <utility>

#include "core/common/text_encoding.h"
#include "core/common/trace.h"
#include "enterprise/common/tol/command/command_source.h"
#include "ext/logging_wrappers.h"

namespace Tol {
namespace {

using Runtime::Connection;

class AccessPointProviderBase : public Runtime::HostServiceAccessor {
public:
  Binding::AccessPointPtr GetAccessPoint() const override {
    const std::unique_ptr<Connection> connection = provider_.Connect(number_, machine_);
    const std::unique_ptr<Runtime::Session> session = DoLogon(*connection);
    Binding::AccessPointPtr accessPoint = session->GetAccessPoint();
    const std::string sessionId = accessPoint->GetSessionId().ToString();

    constexpr char Function[] =
        "virtual Binding::AccessPointPtr Tol::{anonymous}::AccessPointProviderBase::GetAccessPoint() const";
    Logging::LogWithTag(nullptr, Common::TraceLevel::Handled, Logging_BuildLineTag(CommandSource.Path(), Function, 185),
                        "AccessPointProviderBase::GetAccessPoint, Session=%s", sessionId.c_str());
    return accessPoint;
  }

protected:
  AccessPointProviderBase(Runtime::ConnectivityProvider& provider, uint32_t number, std::u16string machine)
      : provider_(provider), number_(number), machine_(std::move(machine)) {}

private:
  virtual std::unique_ptr<Runtime::Session> DoLogon(Connection& connection) const = 0;

  Runtime::ConnectivityProvider& provider_;
  const uint32_t number_;
  const std::u16string machine_;
};

// Logs on through one operation of the connection, with the credentials that the link was declared with.
template <auto Logon, typename... Credentials>
class AccessPointProvider final : public AccessPointProviderBase {
public:
  AccessPointProvider(Runtime::ConnectivityProvider& provider, uint32_t number, const std::u16string& machine,
                      const Credentials&... credentials)
      : AccessPointProviderBase(provider, number, machine), credentials_(credentials...) {}

private:
  std::unique_ptr<Runtime::Session> DoLogon(Connection& connection) const override {
    return std::apply([&](const Credentials&... each) { return (connection.*Logon)(each...); }, credentials_);
  }

  const std::tuple<Credentials...> credentials_;
};

using LogonBasedProvider = AccessPointProvider<&Connection::Logon, Runtime::LogonRecord>;
using ExplicitLogonBasedProvider = AccessPointProvider<&Connection::ExplicitLogon, Runtime::LogonRecord>;
using CertificateBasedProvider =
    AccessPointProvider<&Connection::CertificateLogon, std::shared_ptr<Runtime::Certificate>>;
using TrustedCertificateBasedProvider = AccessPointProvider<&Connection::TrustedCertificateLogon>;

} // namespace

std::u16string MachineLinkStorage::AddLogonLink(uint32_t number, const std::u16string& machine,
                                                const Runtime::LogonRecord& record) {
  return Store(std::make_shared<LogonBasedProvider>(provider_, number, machine, record));
}

std::u16string MachineLinkStorage::AddExplicitLogonLink(uint32_t number, const std::u16string& machine,
                                                        const Runtime::LogonRecord& record) {
  return Store(std::make_shared<ExplicitLogonBasedProvider>(provider_, number, machine, record));
}

std::u16string MachineLinkStorage::AddCertificateLink(uint32_t number, const std::u16string& machine,
                                                      const std::shared_ptr<Runtime::Certificate>& certificate) {
  return Store(std::make_shared<CertificateBasedProvider>(provider_, number, machine, certificate));
}

std::u16string MachineLinkStorage::AddTrustedCertificateLink(uint32_t number, const std::u16string& machine) {
  return Store(std::make_shared<TrustedCertificateBasedProvider>(provider_, number, machine));
}

std::u16string MachineLinkStorage::Store(std::shared_ptr<Runtime::HostServiceAccessor> link) {
  std::u16string id = Common::FromUtf8(std::to_string(++linkCounter_));
  storedLinks_[id] = std::move(link);
  return id;
}

} // namespace Tol
