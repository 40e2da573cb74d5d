// A host is built apart from the module and finds each operation by its place alone. The stand-in shares our
// headers, so no other test would notice one moving.

#include "tests/support/slots.h"

#include <gmock/gmock.h>

#include "enterprise/common/async/action.h"
#include "enterprise/common/async/synchronization_callback.h"
#include "enterprise/core/addons/addon.h"
#include "enterprise/service/addon/service_addon.h"
#include "ext/async_service.h"
#include "ext/logging.h"
#include "ext/operational_context.h"

namespace {

using testing::ElementsAre;
using Testing::Slots;

TEST(OperationOrder, OfAddons) {
  using namespace Core;
  EXPECT_THAT(Slots(&AddonHost::AddAddon, &AddonLoaderProvider::GetLoader, &AddonsLoader::LoadModule),
              ElementsAre(0, 2, 0));
  EXPECT_THAT(Slots(&Addon::Cast, &Addon::GetName, &Addon::GetVersion, &Addon::Initialize), ElementsAre(2, 3, 4, 5));
  EXPECT_THAT(Slots(&ServiceAddOn::GetLifeCycle), ElementsAre(2));
  using LifeCycle = ServiceAddOnLifeCycle;
  EXPECT_THAT(Slots(&LifeCycle::Start, &LifeCycle::IsStarted, &LifeCycle::Stop), ElementsAre(2, 3, 4));
}

TEST(OperationOrder, OfAsynchronousWork) {
  using namespace Async;
  EXPECT_THAT(Slots(&Action::Perform, &ActionHandler::Completed), ElementsAre(2, 2));
  EXPECT_THAT(Slots(&Job::Describe, &Job::GetId, &Job::Cancel), ElementsAre(2, 3, 4));
  using Callback = SynchronizationCallback;
  EXPECT_THAT(Slots(&Callback::GetNext, &Callback::SetNext, &Callback::Invoke), ElementsAre(2, 3, 4));
  using Storage = SynchronizationCallbackStorage;
  EXPECT_THAT(Slots(&Storage::GetCurrent, &Storage::Push, &Storage::Pop, &Storage::Notify), ElementsAre(2, 3, 4, 5));
  EXPECT_THAT(Slots(&AsyncService::GetSynchronizationCallbackStorage), ElementsAre(12));
}

TEST(OperationOrder, OfTheTracerAndTheUsersRights) {
  using Core::UserRights;
  using Logging::Tracer;
  EXPECT_THAT(Slots(&Tracer::Trace, &Tracer::TraceEx, &Tracer::TraceError), ElementsAre(2, 3, 4));
  EXPECT_THAT(Slots(&Core::OperationalContext::GetUserRights), ElementsAre(4));
  EXPECT_THAT(Slots(&UserRights::FirstAdminCheck, &UserRights::SecondAdminCheck, &UserRights::ThirdAdminCheck),
              ElementsAre(4, 7, 5));
}

} // namespace
