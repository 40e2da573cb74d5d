#include "ext/operational_context.h"

#include <unistd.h>

#include <atomic>

#include "core/common/error.h"
#include "host/runtime/settings.h"

namespace Host {
namespace {

enum class Rank { AsEffectiveUser, User, Administrator };

constinit std::atomic<bool> Available{true};
constinit std::atomic<Rank> ForcedRank{Rank::AsEffectiveUser};
constinit std::atomic<Core::UserRights*> ReplacedRights{nullptr};

class EffectiveUserRights final : public Core::UserRights {
public:
  Common::Error FirstAdminCheck(bool& isAdmin) override {
    const Rank rank = ForcedRank;
    isAdmin = rank == Rank::AsEffectiveUser ? geteuid() == 0 : rank == Rank::Administrator;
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

void SetAdministrator(std::optional<bool> isAdministrator) {
  if (isAdministrator)
    ForcedRank = *isAdministrator ? Rank::Administrator : Rank::User;
  else
    ForcedRank = Rank::AsEffectiveUser;
}

void SetUserRights(Core::UserRights* rights) { ReplacedRights = rights; }

} // namespace Host

bool GetOperationalContext(Core::OperationalContext** context, uint32_t /*version*/) {
  if (!Host::Available)
    return false;
  *context = &Host::TheContext;
  return true;
}
