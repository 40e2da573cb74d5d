/*
 * Exercises three host components directly, without loading the module: the queue of the lock
 * manager, the C functions of the logging library, and the conversion between GUIDs and text. The
 * tests share no state. The GUID test compares Host's conversions in both directions with
 * Common::Guid::ToString.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>

#include "core/common/random.h"
#include "enterprise/common/async/error_codes.h"
#include "ext/logging_wrappers.h"
#include "host/components/lock_manager.h"
#include "host/components/value_text.h"
#include "host/runtime/settings.h"

namespace {

// Waiter 0 gets the lock at once, so cancelling its token afterwards reports no error. Waiter 1 is
// still queued and fails with Cancelled.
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
  // The second release must do nothing. If it counted, the lock would pass on from waiter 2 to
  // waiter 3, which still has to be waiting.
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
  // Indexes start at 0, so with two files log-file-1 is the last and log-file-2 must fail.
  EXPECT_NE(Logging_GetProperty(name, "log-file-2", &path, 0), 0);
  ASSERT_EQ(Logging_GetProperty(name, "log-file-1", &path, 0), 0);
  EXPECT_EQ(Logging::TakeLibraryText(path), "/var/log/second");
  Logging_Free(name);
}

// The runtime's own text form is the judge.
TEST(GuidText, ReadsAndWritesTheTextFormOnly) {
  for (int round = 0; round < 1'000; ++round) {
    Common::Guid guid;
    Common::RandomBytes(&guid, sizeof guid);
    const std::string text = guid.ToString();
    EXPECT_EQ(Host::View(Host::FormatGuid(guid)), text);
    EXPECT_EQ(Host::ParseGuid(text), guid);
    std::string lower = text;
    std::ranges::transform(lower, lower.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(Host::ParseGuid(lower), guid);
  }
  const std::string good = "0123ABCD-EF01-4567-89AB-CDEFabcdef01";
  EXPECT_EQ(Host::View(Host::FormatGuid(*Host::ParseGuid(good))), "0123ABCD-EF01-4567-89AB-CDEFABCDEF01");
  // The bad texts sit close to valid ones: G follows F and the colon follows 9 in ASCII, while a
  // leading plus sign or space would pass a lenient number parser such as strtoul.
  for (const std::string& bad : std::initializer_list<std::string>{
           "", "{" + good + "}", good + " ", good.substr(1), "0123ABCD-EF01-4567-89AB+CDEFabcdef01",
           "0123ABCDEEF01-4567-89AB-CDEFabcdef01", "0123ABCG-EF01-4567-89AB-CDEFabcdef01",
           "+123ABCD-EF01-4567-89AB-CDEFabcdef01", " 123ABCD-EF01-4567-89AB-CDEFabcdef01",
           "0123ABCD-EF01-4567-89AB-CDEFabcdef0:"})
    EXPECT_EQ(Host::ParseGuid(bad), std::nullopt) << bad;
}

} // namespace
