#include <dlfcn.h>
#include <gmock/gmock.h>

#include "host/components/loaded_module.h"
#include "host/components/type_registrar.h"
#include "host/runtime/settings.h"
#include "tests/support/process.h"

namespace {

TEST(Module, ExportsOnlyLoadAddons) {
  const auto symbols = Testing::RunProcess({"nm", "-D", "--defined-only", "--just-symbols", MODULE_PATH});
  EXPECT_EQ(symbols.out, "LoadAddons\n") << symbols.err;
}

TEST(Module, DeclaresTheLogRecordTypes) {
  const Host::LoadedModule module(MODULE_PATH);
  using testing::Key;
  EXPECT_THAT(Host::TypeRegistrar(module).Declared(),
              testing::ElementsAre(Key("Logging::ActivityLog"), Key("Logging::ActivityLogFile"),
                                   Key("Logging::ActivityLogZipFile"), Key("Logging::ApplicationLogZipFile"),
                                   Key("Logging::LogEntry"), Key("Logging::LogEntryFilter")));
}

TEST(Module, UnloadsCompletelyEveryTime) {
  const size_t subscribers = Host::CountLanguageSubscribers();
  const size_t descriptors = Testing::CountOpenDescriptors();
  for (int round = 0; round < 5; ++round) {
    {
      const Host::LoadedModule module(MODULE_PATH);
      EXPECT_EQ(Host::CountLanguageSubscribers(), subscribers + 1);
    }
    ASSERT_EQ(dlopen(MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(Host::CountLanguageSubscribers(), subscribers);
    EXPECT_EQ(Testing::CountOpenDescriptors(), descriptors);
  }
}

// The module unsubscribes from a destructor at unload, where nothing that the host throws may get out.
TEST(Module, UnloadsWhateverTheHostThrowsWhenItUnsubscribes) {
  const size_t subscribers = Host::CountLanguageSubscribers();
  Host::ThrowAfterUnsubscribing(true);
  { const Host::LoadedModule module(MODULE_PATH); }
  Host::ThrowAfterUnsubscribing(false);
  EXPECT_EQ(dlopen(MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_EQ(Host::CountLanguageSubscribers(), subscribers);
}

} // namespace
