/*
 * Loads a probe module and checks what must work across its boundary: exceptions caught by type,
 * unloading without remains, and message texts in the host's language. The host reports a text
 * table, and modules read from that table in place, so it has to stay valid until another is
 * reported. CopiedTable provides a second table with the same words at another address.
 */
#include <dlfcn.h>
#include <gmock/gmock.h>

#include <cstring>
#include <thread>

#include "core/common/localized_text.h"
#include "enterprise/common/async/error_codes.h"
#include "host/components/loaded_module.h"
#include "host/runtime/settings.h"
#include "tests/support/errors.h"
#include "tests/support/process.h"

namespace {

using Testing::Codes;

// The table of another language, as far as addresses go.
class CopiedTable {
public:
  CopiedTable() { std::memcpy(words_.data(), Host::EnglishTextTable(), Host::EnglishTextTable()->size); }
  // Puts the English table back before the words are freed, since the reported table is used by
  // address.
  ~CopiedTable() { Host::ReportLanguage(Host::EnglishTextTable()); }

  const Common::LocalizedTextTable* Get() const {
    return reinterpret_cast<const Common::LocalizedTextTable*>(words_.data());
  }

private:
  // The size is in bytes, so it is divided by the width of a word; using words also gives the copy
  // their alignment.
  std::vector<uint32_t> words_ = std::vector<uint32_t>(Host::EnglishTextTable()->size / sizeof(uint32_t));
};

TEST(ModuleBoundary, ErrorsAreCaughtByTypeInBothDirections) {
  const Host::SharedObject probe(PROBE_PATH);
  const Common::Error caught = Testing::Thrown(probe.Get<void()>("ProbeThrow"));
  EXPECT_EQ(Testing::CodesOf(caught), (Codes{Async::Errors::Cancelled, Common::Errors::Posix}));
  EXPECT_EQ(caught.Message(), u"The job was cancelled.");
  EXPECT_TRUE(probe.Get<bool(void (*)(), uint32_t)>("ProbeCatch")([] { throw Testing::SomeError(7); }, 7));
}

TEST(ModuleBoundary, LazyStaticsGoAtUnload) {
  const size_t descriptors = Testing::CountOpenDescriptors();
  // The temporary SharedObject lives to the end of the statement, so each round loads the probe,
  // calls it and unloads it.
  for (int round = 0; round < 3; ++round)
    Host::SharedObject(PROBE_PATH).Get<void()>("ProbeCreateLazyStatics")();
  // RTLD_NOLOAD finds a module only if it is still resident, so null proves that it was really
  // unloaded.
  EXPECT_EQ(dlopen(PROBE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(Testing::CountOpenDescriptors(), descriptors);
}

TEST(MessageTexts, FollowTheHostsLanguageEvents) {
  // Must come before the probe is loaded, so that it starts without a table.
  Host::WithholdLanguage();
  const Host::SharedObject probe(PROBE_PATH);
  auto& text = probe.Get<const char16_t*()>("ProbeText");
  // EDOM serves as a marker: a lookup that finds no text must leave errno as it was.
  errno = EDOM;
  EXPECT_EQ(text(), nullptr);
  EXPECT_EQ(errno, EDOM);
  EXPECT_EQ(Testing::Thrown(probe.Get<void()>("ProbeThrow")).Message(), u"");

  const Common::LocalizedTextTable* english = Host::EnglishTextTable();
  Host::ReportLanguage(english);
  EXPECT_EQ(std::u16string(text()), u"The job was cancelled.");

  const CopiedTable other;
  Host::ReportLanguage(other.Get());
  // The subtraction is unsigned, so an address below the table wraps to a huge number and one
  // comparison checks both ends.
  EXPECT_LT(reinterpret_cast<uintptr_t>(text()) - reinterpret_cast<uintptr_t>(other.Get()), english->size);
}

TEST(MessageTexts, AnErrorBuiltWhileTheLanguageChangesHasRoomForWhatItCopies) {
  const CopiedTable other;
  // Declared after the table, the thread is stopped and joined before the table is destroyed. Both
  // tables hold the same words, so the message is the same whichever is current.
  const std::jthread switcher([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      Host::ReportLanguage(other.Get());
      Host::ReportLanguage(Host::EnglishTextTable());
    }
  });
  for (int i = 0; i < 100'000; ++i)
    ASSERT_EQ(Common::Error(1, JobCancelledKey, LineTag{}).Message(), u"The job was cancelled.");
}

TEST(MessageTexts, AMissingOrForeignTableAborts) {
  // Differs from a valid table in its stamp, which is one too high.
  static constexpr Common::LocalizedTextTable Foreign{8, Common::ModuleStamp + 1};
  EXPECT_EXIT(Host::ReportLanguage(&Foreign), testing::KilledBySignal(SIGABRT), "");
  EXPECT_EXIT(Host::ReportLanguage(nullptr), testing::KilledBySignal(SIGABRT), "");
}

} // namespace
