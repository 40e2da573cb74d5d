/*
 * Checks the translation between host units and the log command's own types in both directions:
 * select arguments into a RowSelection, results into units, and the plain texts of the configure
 * command. Reading is lenient, as a selection member of the wrong shape keeps its default, while
 * writing is all or nothing. The helpers build the expected units by hand, and the later tests
 * make the host's factory, trace sink or lent units fail call by call to show that both rules
 * hold.
 */
#include <iostream>
#include <new>

#include <gmock/gmock.h>

#include "enterprise/common/por/error_codes.h"
#include "enterprise/tools/log/binding/command_binding.h"
#include "host/runtime/settings.h"
#include "tests/support/errors.h"
#include "tests/support/failing_host.h"
#include "tests/support/unit_matchers.h"

namespace {

using namespace Testing;
using namespace std::string_literals;
using LogViewManagement::GuidSet;
using LogViewManagement::RowSelection;

constexpr Common::Guid Id(uint32_t number) { return {number, 0, 0, {}}; }

// Builds the form in which a filter member is accepted: the value plus both traits. With isNull
// set the value is still there but must be ignored, so Optional(1u, true) reads as empty.
template <typename T>
UnitPtr Optional(T&& value, bool isNull = false) {
  return WithTraits(std::forward<T>(value), {{"IsOptional", u"optional_type"}, {"is_null", isNull}});
}

// Starts from a default selection, so whatever the reader skips shows up as a default in the
// comparison.
RowSelection ReadArgument(const UnitPtr& argument) {
  RowSelection selection;
  Tools::Log::ReadSelectArgument(*argument, selection, nullptr);
  return selection;
}

RowSelection ReadSelection(std::initializer_list<NamedUnit> members) {
  return ReadArgument(Composite({{"Selection", Composite(members)}}));
}

UnitPtr ResultUnit(UnitPtr rows, uint32_t total) {
  return WithTraits(Composite({{"Rows", WithTrait(std::move(rows), "IsContainer", u"list")}, {"TotalRows", total}}),
                    {{"Version", uint64_t{1}}, {"Is", u"Tools::Log::Result"}});
}

// A row with an error, then one without.
Tools::Log::Result TwoRows() {
  // Apart from the flag and the error, each value is its position in the row, so two swapped
  // members of the same type, such as the texts 2 and 3, would be noticed.
  LogViewManagement::LogRow row{Id(1), u"2", u"3", Id(4), Id(5), u"6", Id(7), 8,      u"9",  Id(10),
                                u"11", 12,   13,   u"14", u"15", -16,  true,  Id(18), u"19", {}};
  // Both rows are copies, and only the first gets an error afterwards. The total of 77 differs
  // from the two rows on purpose: it must be written as given, not counted.
  Tools::Log::Result result{{row, row}, 77};
  result.Rows.front().OriginalError = SomeError(0x10001).SetCause(SomeError(0x10002));
  return result;
}

// Every member that the filter lacks has the filter printed into its error.
Common::Error ChainOfCauses(int causes) {
  // Grows from the innermost error outwards: two causes give the codes 2, 2, 1. With 4'000 of
  // them, one print of the filter is already long, and it is repeated for each missing member.
  Common::Error error = SomeError(1);
  for (int i = 0; i < causes; ++i)
    error = SomeError(2).SetCause(error);
  return error;
}

TEST(Binding, EmptyOptionalRefusesItsValue) {
  const Common::Error error = Thrown([] { Common::Optional<uint32_t>().Get(); });
  EXPECT_EQ(error.Code(), 0xAC0001u);
  EXPECT_EQ(error.Tag().value, 0xA88E114E29A6ECABu);
}

TEST(Binding, EverySelectionMemberIsReadFromItsOwnName) {
  UnitPtr filter = Composite({
      {"TaskID", Optional(Id(1))},
      {"TaskOwner", Optional(u"2")},
      {"TaskName", Optional(u"3")},
      {"PolicyID", Optional(Id(4))},
      {"JobID", Optional(Id(5))},
      {"InstanceID", Optional(Id(6))},
      {"InstanceType", Optional(7u)},
      {"InstanceName", Optional(u"8")},
      {"MachineID", Optional(Id(9))},
      {"MachineName", Optional(u"10")},
      {"Category", Optional(u"11")},
      {"Code", Optional(12u)},
      {"SeverityFlags", Optional(13u)},
      {"StartDate", Optional(int64_t{-14})},
      {"FinishDate", Optional(int64_t{15})},
      {"JobIds", Optional(Array(Id(2), Id(1), Id(2)))},
      {"ActivityType", Optional(Id(17))},
      {"ActivityName", Optional(u"18")},
      {"WorkflowIDs", Optional(Array())},
      {"FullLineOutput", Optional(false)},
  });
  // Positional, so the order is that of the struct and not of the units above. The list 2, 1, 2
  // becomes the set 1, 2, and an empty list becomes an empty set. AscendingOrder is false because
  // its default is true, which would hide a member that was not read.
  const RowSelection expected{
      {Id(1),  u"2"s,  u"3"s,     Id(4), Id(5), Id(6),        7u,          u"8"s,
       Id(9),  u"10"s, u"11"s,    12u,   13u,   int64_t{-14}, int64_t{15}, GuidSet{Id(1), Id(2)},
       Id(17), u"18"s, GuidSet{}, false},
      false,
      21,
      22};
  EXPECT_EQ(
      ReadSelection({{"Filter", std::move(filter)}, {"AscendingOrder", false}, {"StartOffset", 21u}, {"Limit", 22u}}),
      expected);
}

TEST(Binding, UnreadableMemberStaysEmptyAndTheRestAreRead) {
  RowSelection expected;
  expected.Filter.FullLineOutput = true;
  expected.Limit = 5;

  // In order: no traits, marked null, Nil as the value, the wrong type, is_null missing, one Guid
  // instead of a list, a list with one wrong element, and an error as the value. The wrong element
  // discards the whole list; Id(1) and Id(3) are not kept.
  NamedUnit unreadable[] = {
      {"Code", 1u},
      {"Code", Optional(1u, true)},
      {"Code", Optional(Nil())},
      {"Code", Optional(u"1")},
      {"Code", WithTrait(1u, "IsOptional", u"optional_type")},
      {"JobIds", Optional(Id(1))},
      {"JobIds", Optional(Array(Id(1), 2u, Id(3)))},
      {"Code", Optional(ChainOfCauses(4'000))},
  };
  for (NamedUnit& member : unreadable) {
    UnitPtr filter = Composite({{member.name, std::move(member.unit)}, {"FullLineOutput", Optional(true)}});
    // StartOffset is unreadable too, being a signed -1, and stays 0. Limit comes after it and is
    // still read as 5.
    EXPECT_EQ(ReadSelection({{"Filter", std::move(filter)}, {"StartOffset", -1}, {"Limit", 5u}}), expected)
        << "case " << &member - unreadable;
  }
}

TEST(Binding, MissingBlocksLeaveTheDefaults) {
  for (const UnitPtr& argument : {Nil(), Value(u"text"), Composite(), Composite({{"Selection", Array(1u)}})})
    EXPECT_EQ(ReadArgument(argument), (RowSelection{{}, true, 0, 0}));
  EXPECT_EQ(ReadSelection({{"Limit", 5u}}), (RowSelection{{}, true, 0, 5}));
}

TEST(Binding, ResultHoldsEveryMemberOfEveryRow) {
  const auto row = [](UnitPtr originalError) {
    UnitPtr members = Composite({
        {"TaskID", Id(1)},        {"TaskName", u"2"},
        {"TaskOwner", u"3"},      {"JobID", Id(4)},
        {"PolicyID", Id(5)},      {"PolicyName", u"6"},
        {"InstanceID", Id(7)},    {"InstanceType", 8u},
        {"InstanceName", u"9"},   {"MachineID", Id(10)},
        {"MachineName", u"11"},   {"Code", 12u},
        {"Severity", 13u},        {"Category", u"14"},
        {"Message", u"15"},       {"Time", int64_t{-16}},
        {"PureDebugTrace", true}, {"ActivityType", Id(18)},
        {"ActivityName", u"19"},  {"OriginalError", std::move(originalError)},
    });
    return WithTraits(std::move(members), {{"Version", uint64_t{11}}, {"Is", u"LogViewManagement::LogRow"}});
  };
  const Tools::Log::Result result = TwoRows();
  const Common::Error& error = result.Rows.front().OriginalError.Get();

  UnitPtr unit;
  Tools::Log::WriteSelectResult(unit, result, TreeFactory());
  // A row without an error still has the OriginalError member, written as a null optional.
  EXPECT_TRUE(IsSameUnit(unit, ResultUnit(Array(row(Optional(error)), row(Optional(Nil(), true))), 77)));
  // The same unit is written again, so this also shows that a second result replaces the first
  // instead of adding to it.
  Tools::Log::WriteSelectResult(unit, {{}, 3}, TreeFactory());
  EXPECT_TRUE(IsSameUnit(unit, ResultUnit(Array(), 3)));
}

// Writes the select result through a factory that fails at the given call. The scopes that end the open objects call
// the factory again while they unwind, and trace what that threw to a sink that may fail as well.
class SelectResultRun final : public FailingRun {
public:
  SelectResultRun(int failing, HostFailure way, bool staysBroken)
      : FailingRun(failing, way, staysBroken), way_(way), factory_(calls) {}

  void Run() override {
    // Starts as a real unit, so that an empty one in Check proves that the failed write cleared
    // it.
    unit_ = Nil();
    thrown_ = ThrownBy([&] { Tools::Log::WriteSelectResult(unit_, TwoRows(), factory_); });
  }

  void Check() override {
    // The failing call lay beyond the last one made, so the write must have succeeded. The floor
    // of 100 calls keeps the sweep from passing on a trivial result.
    if (!calls.Failed()) {
      EXPECT_GT(calls.sequence.size(), 100U);
      EXPECT_TRUE(unit_ && !thrown_);
      return;
    }
    EXPECT_FALSE(unit_) << "a unit was left";
    // Under cancellation only the cleared unit is checked, not what reached the caller.
    if (way_ != HostFailure::Cancel) {
      EXPECT_EQ(thrown_, way_) << "the caller got another exception";
    }
  }

private:
  const HostFailure way_;
  // Shares the call sequence with the factory, so what is traced during unwinding can be the call
  // that fails.
  FailingTraceSink sink_{calls};
  FailingFactory factory_;
  UnitPtr unit_;
  std::optional<HostFailure> thrown_;
};

// Every call of the factory, and of the trace sink while the factory fails for good, fails in turn.
TEST(Binding, FailureAnywhereInTheResultIsThrownAndLeavesNoUnit) {
  SweepTable table;
  SweepInEveryWay(
      "select result",
      [](int failing, HostFailure way, bool broken) { return std::make_unique<SelectResultRun>(failing, way, broken); },
      table, false);
  std::cout << table.Print();
}

// What cannot be read stays empty, so a failure of the host's units may only leave members out or be thrown.
TEST(Binding, AFailureOfAnyLentOperationIsThrownOrLeavesMembersOut) {
  UnitPtr argument;
  const std::vector<Common::Error> read = FailEachLendingCall(
      [&] {
        argument = Lent(
            Composite({{"Selection",
                        Composite({{"Filter", Composite({{"Code", Optional(12u)}, {"JobIds", Optional(Array(Id(2)))}})},
                                   {"Limit", 22u}})}}));
      },
      [&] { ReadArgument(argument); });
  EXPECT_GT(read.size(), 20u);
  // A run may end without an error, because an unreadable member is left out. If it does fail, the
  // host's fault must arrive alone, with no code wrapped around it.
  for (const Common::Error& failure : read)
    EXPECT_TRUE(!failure.Failed() || CodesOf(failure) == Codes{CodeOfLendingFault}) << testing::PrintToString(failure);

  const Tools::Log::Result result = TwoRows();
  UnitPtr unit;
  const std::vector<Common::Error> written = FailEachLendingCall(
      [&] { unit = Nil(); }, [&] { Tools::Log::WriteSelectResult(unit, result, LendingUnitFactory()); });
  EXPECT_GT(written.size(), 40u);
  for (const Common::Error& failure : written) {
    // Unlike reading, writing may not swallow a fault: each failed call must reach the caller as
    // that one code.
    EXPECT_EQ(CodesOf(failure), Codes{CodeOfLendingFault}) << "call " << &failure - &written[0] + 1;
    EXPECT_FALSE(unit);
  }
}

TEST(Binding, ConfigureTextsAreBareStrings) {
  // The text ends at the first NUL, so "more" is dropped, and U+00E9 becomes the two UTF-8 bytes
  // C3 A9. Writing below turns them back into one UTF-16 unit.
  EXPECT_EQ(Tools::Log::ReadConfigureArgument(*Value(u"\u00E9\0more"s)), "\xC3\xA9");
  EXPECT_EQ(Thrown([] {
              Tools::Log::ReadConfigureArgument(*Composite({{"Root", u"text"}}));
            }).Code(),
            Por::Errors::TypeMismatch);

  UnitPtr unit;
  Tools::Log::WriteConfigureResult(unit, "\xC3\xA9", Por::GetDefaultUnitFactory());
  EXPECT_TRUE(IsSameUnit(unit, Value(u"\u00E9")));
}

} // namespace
