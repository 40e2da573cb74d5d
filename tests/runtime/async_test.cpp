/*
 * Checks cancellable idle jobs and the callbacks that a thread runs while it waits. A job
 * completes its WaitingHandler, and Wait returns that result after notifying the callback chain.
 * The chains are stacks that hold plain references, so a callback must be popped before it goes
 * out of scope.
 */
#include <gmock/gmock.h>

#include <thread>

#include "enterprise/common/async/error_codes.h"
#include "enterprise/common/async/idle_action.h"
#include "enterprise/common/async/synchronization_callback.h"
#include "enterprise/common/async/waiting_handler.h"
#include "ext/async_service.h"
#include "host/runtime/settings.h"
#include "tests/support/errors.h"

namespace {

using namespace Async;

struct Callback final : SynchronizationCallback {
  bool Invoke(void* context) override {
    contexts.push_back(context);
    return stops;
  }

  // Returned from Invoke; true keeps the notification from going on to callbacks lower in the
  // stack.
  bool stops = false;
  std::vector<void*> contexts;
};

TEST(IdleAction, CompletesOnceWhenCancelled) {
  WaitingHandler handler(false);
  IdleAction action;
  const JobPtr job = action.Perform(handler);
  EXPECT_EQ(action.Perform(handler)->GetId(), job->GetId() + 1);
  EXPECT_EQ(job->Describe().text, u"Job that waits to be cancelled");

  // Cancelling from another thread lets Wait return, as nothing else completes this job.
  std::jthread canceller([&] { job->Cancel(); });
  EXPECT_EQ(handler.Wait(nullptr).Code(), Errors::Cancelled);
  canceller.join();

  CompleteHandlerWithSuccess(handler);
  // The job has already completed, so this second Cancel must not replace the success set just
  // before.
  job->Cancel();
  EXPECT_FALSE(handler.Wait(nullptr).Failed());
}

TEST(SynchronizationCallbacks, WaitRunsTheHostsChainOrElseTheModules) {
  Callback hosts;
  Callback own;
  SynchronizationCallbackStorage& hostStorage = GetAsyncServiceInstance()->GetSynchronizationCallbackStorage();
  hostStorage.Push(hosts);
  TlsSynchronizationCallbackStorage::Instance().Push(own);

  WaitingHandler handler(false);
  // Completed in advance, so the waits below return at once and merely run their callbacks.
  CompleteHandlerWithSuccess(handler);
  handler.Wait(&hosts);
  // Without the host's service, Wait turns to this module's own thread-local chain. The pointer
  // given to Wait arrives as the callback's context.
  Host::SetAsyncServiceAvailable(false);
  handler.Wait(&own);
  EXPECT_THAT(hosts.contexts, testing::ElementsAre(&hosts));
  EXPECT_THAT(own.contexts, testing::ElementsAre(&own));

  hostStorage.Pop();
  TlsSynchronizationCallbackStorage::Instance().Pop();
}

TEST(SynchronizationCallbacks, SuppressionFollowsTheThreadAndItsEndNotifies) {
  TlsSynchronizationCallbackStorage storage;
  Callback lower;
  Callback upper;
  int context = 0;
  storage.Push(lower);
  storage.AdjustSuppression(lower, 1);
  storage.Notify(&context);
  EXPECT_EQ(lower.calls, 1U);

  storage.Push(upper);
  // A pushed callback takes over the suppression in force, here 1, and the adjustment below brings
  // it to 0.
  EXPECT_EQ(upper.suppression, 1);
  storage.AdjustSuppression(upper, -1);
  upper.stops = true;
  storage.Notify(&context);
  EXPECT_THAT(upper.contexts, testing::ElementsAre(&context));
  // The upper callback stopped the notification, so the count for the lower one stays at 1.
  EXPECT_EQ(lower.calls, 1U);
  EXPECT_TRUE(lower.contexts.empty());

  EXPECT_EQ(storage.Pop(), &upper);
  // Popping the unsuppressed callback ends the suppression of the one below, which now hears of
  // the notification it missed. Its context is null, not the earlier pointer.
  EXPECT_THAT(lower.contexts, testing::ElementsAre(nullptr));
  EXPECT_EQ(storage.Pop(), &lower);
  EXPECT_EQ(storage.Pop(), nullptr);
}

} // namespace
