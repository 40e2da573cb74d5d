/*
 * Loads the real module and runs its select, clear and configure commands inside the host's own
 * component set. A test puts a log store, a fake or nothing at all into the components, then
 * creates a command from its id and argument and runs it in a fresh activity context. The fixture
 * keeps the error and the result of the latest run, so both must be checked before the next one.
 * Results arrive as generic units, which the helpers compare member by member with typed log rows.
 */
#include <gmock/gmock.h>

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/util/interface_caster.h"
#include "enterprise/common/por/util/value_access.h"
#include "enterprise/tools/log/impl/command_ids.h"
#include "host/components/activity_context.h"
#include "host/components/command_runtime.h"
#include "host/components/log_store.h"
#include "host/components/select_argument.h"
#include "host/components/standard_components.h"
#include "host/runtime/settings.h"
#include "tests/support/log_rows.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/units.h"

namespace {

using namespace Testing;
using namespace LogViewManagement;
using namespace Tools::Log;
using Por::Util::GetValue;
using Por::View::Unit;

const Unit& Member(const Unit& unit, const std::string& name) {
  return Por::Util::GetRequiredProperty(unit, Por::Name(name)).unit();
}

// A member of a stored type is compared by value. The rest are errors: a null one must arrive as
// Nil, and a set one is compared through its description.
void ExpectRow(const Unit& unit, const LogRow& row) {
  Host::ForEachRowMember(row, [&]<typename T>(const char* name, const T& member) {
    if constexpr (Por::StoredType<T>)
      EXPECT_EQ(GetValue<T>(Member(unit, name)), member) << name;
    else if (member.IsNull())
      EXPECT_EQ(Por::Util::GetValueTypeIndex(Member(unit, name)), Por::Kind::Nil);
    else
      EXPECT_EQ(Host::DescribeError(GetValue<Common::Error>(Member(unit, name))), Host::DescribeError(member.Get()));
  });
}

void ExpectResult(const Tol::SharedUnit& result, const LogRows& rows, uint32_t total) {
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(GetValue<uint32_t>(Member(*result, "TotalRows")), total);
  const Por::View::ArrayValue& units = *Por::AsArray(Member(*result, "Rows"));
  // The sizes must agree before the loop below, because it advances the row iterator once per unit
  // without checking for the end.
  ASSERT_EQ(units.Size(), rows.size());
  auto row = rows.begin();
  Por::ForEachElement(units, [&](const Unit& unit) { ExpectRow(unit, *row++); });
}

class LogCommands : public testing::Test {
protected:
  std::unique_ptr<Tol::Command> Create(const Common::Guid& id, const UnitPtr& argument) {
    return Host::CreateCommand(Host::FindFactory(module, components, id), *argument);
  }

  // Overwrites error and result even when the command fails, so a null result after a failure
  // comes from that run and is not left over from an earlier one.
  Codes Run(Tol::Command& command) {
    Host::ActivityContext context(components);
    error = command.Run(context);
    result = context.Result();
    return CodesOf(error);
  }

  Codes Select(const RowSelection& selection) {
    return Run(*Create(SelectCommandId, Host::MakeSelectArgument(selection)));
  }
  Codes Clear() { return Run(*Create(ClearCommandId, Nil())); }
  Codes Configure(const std::u16string& text) { return Run(*Create(ConfigureCommandId, Value(text))); }

  // Declared first and therefore destroyed last, after the components, the error and the result
  // that its commands worked with.
  const Host::LoadedModule module{MODULE_PATH};
  Host::StandardComponents components;
  Common::Error error;
  Tol::SharedUnit result;
};

TEST_F(LogCommands, FollowThePlainTypesAddonAndTellWhatTheyAre) {
  const struct {
    const char* addon;
    const char* id;
    bool business;
    std::u16string name;
  } commands[] = {
      {"Command addon for log selection", "ACB34802-9889-4E01-8675-97286A49DF07", false, u"Select log entries"},
      {"Command addon for log cleanup", "EFAB7118-22AC-4319-B60E-B0E5A229B46F", true, u"Clear the log"},
      {"Command addon for log configure", "C94C9C84-9B24-4830-AB9F-A5E342607057", true, u"Configure logging"},
  };
  // Position 0 is the plain types addon. The loop increments before it reads, so the commands are
  // expected at 1, 2 and 3 in the order of the table.
  size_t position = 0;
  EXPECT_EQ(module.Addons().at(position)->GetName(), "Tol::PlainTypesAddon");
  for (const auto& expected : commands) {
    Core::Addon& addon = *module.Addons().at(++position);
    EXPECT_EQ(addon.GetName(), expected.addon);
    Tol::CommandFactory* factory = nullptr;
    ASSERT_EQ(CodesOf(Common::CastTo<Tol::FactoryAddon>(addon)->GetFactory(components, factory)), Codes{});
    EXPECT_EQ(factory->GetId().ToString(), expected.id);
    EXPECT_EQ(factory->GetQueue(), "default_queue");
    EXPECT_EQ(factory->GetKind(), 2u);
    EXPECT_EQ(factory->IsBusinessCategory(), expected.business);

    const Tol::CommandDescription description = Host::CreateCommand(*factory, *Value(u""))->Describe();
    EXPECT_EQ(description.id, factory->GetId());
    EXPECT_EQ(description.name, expected.name);
    // Select is the one command of the three that has a name but no description text.
    EXPECT_EQ(description.description.empty(), factory->GetId() == SelectCommandId);
    EXPECT_TRUE(Por::Util::AreUnitsEqual(*description.specific, *Composite({{"Specific", u"Business"}})));
  }
}

// Uses no fixture, since LogCommands would load the module before the test body could withhold the
// language.
TEST(LogCommandsWithoutTexts, DescribeThemselvesWithEmptyOnes) {
  Host::WithholdLanguage();
  const Host::LoadedModule module(MODULE_PATH);
  Host::StandardComponents components;
  const Tol::CommandDescription description =
      Host::CreateCommand(Host::FindFactory(module, components, ClearCommandId), *Nil())->Describe();
  EXPECT_EQ(description.name + description.description, u"");
}

TEST_F(LogCommands, SelectGivesExactlyTheStoredRowsUntilTheyAreCleared) {
  const TemporaryDirectory directory;
  Host::LogStore store(directory / "logs.db");
  components.SetLogs(store);
  const LogRow bare = RowAt(0, u"");
  // Added out of time order on purpose, so that the ascending result below shows sorting and not
  // mere insertion order.
  store.Add({FullRow(3), FullRow(1), bare, FullRow(5), FullRow(2), FullRow(4)});

  EXPECT_EQ(Select({}), Codes{});
  ExpectResult(result, {bare, FullRow(1), FullRow(2), FullRow(3), FullRow(4), FullRow(5)}, 6);

  // Descending, skip 1, take 2. The filter leaves rows 5, 4, 2 and 1 in that order, so the page
  // holds 4 and 2 while the total still counts all four.
  RowSelection page{{}, false, 1, 2};
  page.Filter.JobIds = GuidSet{FullRow(1).JobID, FullRow(2).JobID, FullRow(4).JobID, FullRow(5).JobID};
  EXPECT_EQ(Select(page), Codes{});
  ExpectResult(result, {FullRow(4), FullRow(2)}, 4);

  EXPECT_EQ(Clear(), Codes{});
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(Select({}), Codes{});
  ExpectResult(result, {}, 0);
}

TEST_F(LogCommands, SelectHandsEveryFilterMemberOnAndStartsEachRunAfresh) {
  FixedLogs logs;
  logs.rows = {FullRow(1)};
  components.SetLogs(logs);
  RowSelection selection{{}, false, 3, 4};
  uint32_t next = 0;
  // Numbers and GUIDs are drawn from one counter and texts take the member's own name, so a value
  // handed on under the wrong member makes the comparison with lastSelection fail. A set of GUIDs
  // gets a single element.
  Host::ForEachFilterMember(selection.Filter, [&]<typename T>(const char* name, Common::Optional<T>& member) {
    if constexpr (std::is_integral_v<T>)
      member = static_cast<T>(++next);
    else if constexpr (std::is_same_v<T, std::u16string>)
      member = Host::DecodeUtf8(name);
    else
      member = T{NumberedGuid(++next)};
  });

  // One command object is run twice. Had it kept rows or filter values from the first run, the
  // second would give two rows or a different selection.
  const auto command = Create(SelectCommandId, Host::MakeSelectArgument(selection));
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Run(*command), Codes{});
    EXPECT_TRUE(logs.lastSelection == selection);
    ExpectResult(result, logs.rows, 1);
  }
}

TEST_F(LogCommands, MissingOrFailingManagerFailsSelectAndClear) {
  // No log manager has been set yet. Codes lists the outer error first and its cause after it.
  EXPECT_EQ(Clear(), (Codes{0x1350016, 0x1960001}));
  // With a lock manager registered under 179, select still fails with the same pair of codes and
  // leaves no result.
  components.Set<Locking::LockManager>(179, components.Locks());
  EXPECT_EQ(Select({}), (Codes{0x1350016, 0x1960001}));
  EXPECT_EQ(error.Cause().Tag().value, 0xFB70C711656D2608);
  EXPECT_EQ(result, nullptr);

  FixedLogs logs;
  logs.rows = {FullRow(1), FullRow(2)};
  // The fake now reports an error and also supplies rows. Select must fail with that error as the
  // cause and yet deliver both rows.
  logs.outcome = SomeError(7);
  components.SetLogs(logs);
  EXPECT_EQ(Clear(), (Codes{0x1350016, 7}));
  EXPECT_EQ(Select({}), (Codes{0x1350016, 7}));
  ExpectResult(result, logs.rows, 2);
}

TEST_F(LogCommands, ConfigureDeliversTheLibrarysAnswerAndFreesIt) {
  Host::SetAdministrator(true);
  // Stands in for the library's control call: it appends an exclamation mark, and gives no answer
  // at all for an empty text.
  Host::SetLoggingControl(
      [](const std::string& text) { return text.empty() ? std::nullopt : std::optional(text + "!"); });
  // The first case takes characters outside ASCII there and back. The second is cut at its
  // embedded NUL, so the library sees just "a" and answers "a!". The third gets no answer from the
  // library, which must come out as an empty text and not as a failure.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"\u00E9\U0001F4BE", u"\u00E9\U0001F4BE!"}, {std::u16string(u"a\0b", 3), u"a!"}, {u"", u""}};
  for (const auto& [text, answer] : cases) {
    ASSERT_EQ(Configure(text), Codes{});
    EXPECT_EQ(GetValue<std::u16string>(*result), answer);
    EXPECT_EQ(Host::CountUnfreedLoggingTexts(), 0u);
  }
  // An argument that is not a text is refused while the command is being created, before any run.
  EXPECT_EQ(Thrown([&] { Create(ConfigureCommandId, Composite()); }).Code(), 0x1350015u);
}

TEST_F(LogCommands, ConfigureKeepsAllButAdministratorsFromTheLibrary) {
  // Any call that reaches the library fails the test, so the error codes below must come from
  // checks made before it.
  Host::SetLoggingControl([](const std::string&) {
    ADD_FAILURE() << "the library was called";
    return std::nullopt;
  });
  Host::SetAdministrator(false);
  EXPECT_EQ(Configure(u"level=1"), (Codes{0x1350016, 5}));
  EXPECT_EQ(error.Cause().Tag().value, 0xFB70C711656D2656);
  EXPECT_EQ(result, nullptr);

  Host::SetAdministrator(true);
  // Being an administrator is not enough: without an operational context the command fails with a
  // different cause, again before the library is called.
  Host::SetOperationalContextAvailable(false);
  EXPECT_EQ(Configure(u"level=1"), (Codes{0x1350016, 0xB70010}));
}

} // namespace
