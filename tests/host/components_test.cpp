#include <gmock/gmock.h>

#include "enterprise/common/async/error_codes.h"
#include "ext/logging_wrappers.h"
#include "host/components/lock_manager.h"
#include "host/runtime/settings.h"

namespace {

TEST(LockManager, GrantsInTheOrderOfAskingAndSkipsWhoGaveUp) {
  struct Waiter final : Locking::Acquirer {
    void OnAcquired(std::shared_ptr<Locking::AcquiredLock> lock) override { held = std::move(lock); }
    void OnError(const std::u16string&, const Common::Error& error) override { failure = error.Code(); }
    std::shared_ptr<Locking::AcquiredLock> held;
    uint32_t failure = 0;
  };
  Host::LockManager locks;
  std::shared_ptr<Waiter> waiters[4];
  std::vector<std::shared_ptr<Locking::AcquisitionToken>> tokens;
  for (auto& waiter : waiters)
    tokens.push_back(locks.GetLock(u"A")->StartAcquisition(waiter = std::make_shared<Waiter>()));

  tokens[0]->Cancel();
  tokens[1]->Cancel();
  EXPECT_EQ(waiters[0]->failure, 0u);
  EXPECT_EQ(waiters[1]->failure, Async::Errors::Cancelled);
  waiters[0]->held->Release();
  waiters[0]->held->Release();
  ASSERT_TRUE(!waiters[1]->held && waiters[2]->held && !waiters[3]->held);
  waiters[2]->held->Release();
  waiters[3]->held->Release();
  EXPECT_FALSE(locks.IsHeld(u"A"));
}

TEST(LoggingLibrary, ListsTheLogFilesOnItsDefaultChannel) {
  Host::SetLogFiles({"/var/log/first", "/var/log/second"});
  char* name = nullptr;
  ASSERT_EQ(Logging_GetDefaultChannel(&name), 0);

  uint32_t count = 0;
  EXPECT_NE(Logging_GetDWordProperty("other", "number-of-logs", &count, 0), 0);
  EXPECT_EQ(Logging_GetDWordProperty(name, "number-of-logs", &count, 0), 0);
  EXPECT_EQ(count, 2u);

  char* path = nullptr;
  EXPECT_NE(Logging_GetProperty(name, "log-file-2", &path, 0), 0);
  ASSERT_EQ(Logging_GetProperty(name, "log-file-1", &path, 0), 0);
  EXPECT_EQ(Logging::TakeLibraryText(path), "/var/log/second");
  Logging_Free(name);
}

} // namespace
