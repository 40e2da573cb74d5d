#include "ext/operational_context.h"

#include <unistd.h>

#include <atomic>

#include "core/common/error.h"
#include "host/runtime/settings.h"

namespace Host {
namespace {

constinit std::atomic<bool> Available{true};
constinit std::atomic<std::optional<bool>> Administrator{std::nullopt};
constinit std::atomic<Core::UserRights*> ReplacedRights{nullptr};

class EffectiveUserRights final : public Core::UserRights {
public:
  Common::Error FirstAdminCheck(bool& isAdmin) override {
    isAdmin = Administrator.load().value_or(geteuid() == 0);
    return {};
  }

  // This host knows no other way of being an administrator.
  Common::Error SecondAdminCheck(bool&) override { return {}; }
  Common::Error ThirdAdminCheck(bool&) override { return {}; }
};

class Context final : public Core::OperationalContext {
public:
  Core::UserRights* GetUserRights() override {
    Core::UserRights* replaced = ReplacedRights;
    return replaced ? replaced : &rights_;
  }

private:
  EffectiveUserRights rights_;
};

constinit Context TheContext;

} // namespace

void SetOperationalContextAvailable(bool available) { Available = available; }
void SetAdministrator(std::optional<bool> isAdministrator) { Administrator = isAdministrator; }
void SetUserRights(Core::UserRights* rights) { ReplacedRights = rights; }

} // namespace Host

bool GetOperationalContext(Core::OperationalContext** context, uint32_t /*version*/) {
  if (!Host::Available)
    return false;
  *context = &Host::TheContext;
  return true;
}
