/*
 * Loads a shared module through the host's loader and checks its exported symbol, the types it
 * declares and that it leaves the process again. The unload tests destroy a Host::LoadedModule at
 * the end of an inner scope and then ask dlopen with RTLD_NOLOAD whether the library is still
 * there. Subscriber and descriptor counts taken beforehand serve as the baseline.
 */
#include <dlfcn.h>
#include <gmock/gmock.h>

#include "enterprise/tools/log/impl/command_ids.h"
#include "host/components/activity_context.h"
#include "host/components/command_runtime.h"
#include "host/components/loaded_module.h"
#include "host/components/log_store.h"
#include "host/components/select_argument.h"
#include "host/components/standard_components.h"
#include "host/components/type_registrar.h"
#include "host/runtime/settings.h"
#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"

namespace {

TEST(Module, ExportsOnlyLoadAddons) {
  const auto symbols = Testing::RunProcess({"nm", "-D", "--defined-only", "--just-symbols", MODULE_PATH});
  EXPECT_EQ(symbols.out, "LoadAddons\n") << symbols.err;
}

TEST(Module, DeclaresTheLogRecordTypes) {
  const Host::LoadedModule module(MODULE_PATH);
  using testing::Key;
  // ElementsAre wants exactly these keys in this order, so an additional type fails the test as
  // well.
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
    // RTLD_NOLOAD returns a handle only if the library is still resident. A handle also counts as
    // one more reference, which would keep the module loaded in later rounds, so the test stops
    // here instead of going on.
    ASSERT_EQ(dlopen(MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(Host::CountLanguageSubscribers(), subscribers);
    EXPECT_EQ(Testing::CountOpenDescriptors(), descriptors);
  }
}

// A thread of the host that ran a command and lives on, as its main thread does, does not hold the module.
TEST(Module, UnloadsAfterACommandRanOnALivingThread) {
  for (int round = 0; round < 2; ++round) {
    {
      const Host::LoadedModule module(MODULE_PATH);
      const Testing::TemporaryDirectory directory;
      Host::LogStore store(directory / "logs.db");
      // Locals die in reverse order: context and command go before the module, so the code behind
      // a command from the module's factory is still mapped when it is destroyed.
      Host::StandardComponents components;
      components.SetLogs(store);
      const auto command = Host::CreateCommand(Host::FindFactory(module, components, Tools::Log::SelectCommandId),
                                               *Host::MakeSelectArgument({}));
      Host::ActivityContext context(components);
      EXPECT_FALSE(command->Run(context).Failed());
      EXPECT_NE(context.Result(), nullptr);
    }
    ASSERT_EQ(dlopen(MODULE_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr);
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
