/*
 * Checks how a collector request turns its selector and options units into the RowSelection that
 * the log receives, and which error comes back when it cannot. A test may give logs rows or an
 * outcome, then runs Collect and compares the returned codes with logs.lastSelection or
 * answers.units.
 */
#include "tests/collector/collector_fixture.h"

namespace {

using namespace Testing;
using LogViewManagement::GuidSet;
using LogViewManagement::RowSelection;

UnitPtr Options(std::initializer_list<NamedUnit> filter) { return Composite({{"LogFilter", Composite(filter)}}); }

using LogRequest = CollectorFixture;

TEST_F(LogRequest, AsksForAllRowsOfTheActivity) {
  RowSelection expected;
  expected.Limit = 0xFFFFFFFF;
  expected.Filter.JobIds = GuidSet{NumberedGuid(1)};
  expected.Filter.FullLineOutput = false;
  EXPECT_EQ(Collect(Selector()), Codes{});
  EXPECT_EQ(logs.lastSelection, expected);

  // A value with the Nil trait counts as not given: severity 3 sets no flags, and the selection
  // equals the one asked for without options.
  EXPECT_EQ(Collect(Selector(), Options({{"Severity", WithTrait(3U, "Nil")}, {"Recursive", WithTrait(true, "Nil")}})),
            Codes{});
  EXPECT_EQ(logs.lastSelection, expected);

  expected.Filter.FullLineOutput = true;
  // For these two classes the class wins over the option: FullLineOutput is false in the options,
  // yet true in the selection.
  for (const char16_t* fileClass : {u"Logging::ActivityLogFile", u"Logging::ActivityLogZipFile"}) {
    EXPECT_EQ(Collect(Selector(fileClass), Options({{"FullLineOutput", false}})), Codes{});
    EXPECT_EQ(logs.lastSelection, expected);
  }
}

TEST_F(LogRequest, CarriesListsDatesAndTheFilter) {
  UnitPtr selector =
      Composite({{"Activity", WithTrait(Nil(), "ValueIn", Array(NumberedGuid(2), NumberedGuid(1), NumberedGuid(2)))},
                 {"StartDate", int64_t{-5}},
                 {"EndDate", int64_t{7}}});
  UnitPtr options =
      Options({{"Severity", WithTrait(2U, "ValueIn", Array(1U, 4U))}, {"Recursive", true}, {"FullLineOutput", true}});
  RowSelection expected;
  expected.Limit = 0xFFFFFFFF;
  // A ValueIn list fills WorkflowIDs, while the single activity in the test above went to JobIds.
  // The list 2, 1, 2 collapses to the set 1, 2.
  expected.Filter.WorkflowIDs = GuidSet{NumberedGuid(1), NumberedGuid(2)};
  // The listed severities are combined as bits, 1 | 4 = 5; the unit's own value 2 does not count.
  expected.Filter.SeverityFlags = 5;
  expected.Filter.StartDate = -5;
  expected.Filter.FinishDate = 7;
  expected.Filter.FullLineOutput = true;
  EXPECT_EQ(Collect(std::move(selector), std::move(options)), Codes{});
  EXPECT_EQ(logs.lastSelection, expected);
}

TEST_F(LogRequest, OneThatCannotBeReadSaysWhy) {
  struct {
    UnitPtr selector, options;
    uint32_t cause;
    // Zero means that the tag is not compared. A tag tells apart causes that share a code, as
    // 0x24E0004 does for an empty list and for a listed 3.
    uint64_t causeTag = 0;
  } cases[] = {
      {nullptr, nullptr, 0x24E0003},
      {Composite(), nullptr, 0x24E0003, 0x65C9F434DD814362},
      {Composite({{"Activity", WithTrait(Nil(), "ValueIn", Array())}}), nullptr, 0x24E0003},
      {Nil(), nullptr, 0xFA000A},
      {Composite({{"Activity", u"text"}}), nullptr, 0xFA000A},
      {Composite({{"Activity", NumberedGuid(1)}, {"EndDate", 7U}}), nullptr, 0xFA000A},
      {Selector(), Options({{"Recursive", 1U}}), 0xFA000A},
      {Selector(), Options({{"Severity", WithTrait(1U, "ValueIn", Array())}}), 0x24E0004, 0x65C9F434DD814348},
      {Selector(), Options({{"Severity", WithTrait(1U, "ValueIn", Array(1U, 3U))}}), 0x24E0004, 0x65C9F434DD814355},
      {Selector(), Options({{"Severity", 0U}}), 0x24E0004},
  };
  logs.rows = {RowAt(0, u"not to be delivered")};
  for (auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    EXPECT_EQ(Collect(std::move(test.selector), std::move(test.options)), (Codes{0x24E0002, test.cause}));
    EXPECT_EQ(error.Tag().value, 0x65C9F434DD814398);
    EXPECT_TRUE(test.causeTag == 0 || error.Cause().Tag().value == test.causeTag);
    EXPECT_TRUE(answers.units.empty());
  }
}

TEST_F(LogRequest, AFailedSelectionDeliversNoneOfItsRows) {
  logs.rows = {RowAt(0, u"found before the failure")};
  // Comes back as plain 7, without the 0x24E0002 that wraps the error of a request that cannot be
  // read.
  logs.outcome = SomeError(7);
  EXPECT_EQ(Collect(Selector()), Codes{7});
  EXPECT_TRUE(answers.units.empty());
}

// A failure of any operation of the host's units fails the request with that error, before any row is delivered.
TEST_F(LogRequest, AFailureOfAnyLentOperationFailsTheRequest) {
  logs.rows = {RowAt(0, u"not to be delivered")};
  UnitPtr selector;
  UnitPtr options;
  // The first function builds new units for each run, because the second moves them into Collect.
  // The second throws the request's error so that it ends up in the returned list.
  const std::vector<Common::Error> thrown = FailEachLendingCall(
      [&] {
        selector = Lent(Composite({{"Activity", WithTrait(Nil(), "ValueIn", Array(NumberedGuid(2), NumberedGuid(1)))},
                                   {"StartDate", int64_t{-5}}}));
        options = Lent(Options({{"Severity", WithTrait(2U, "ValueIn", Array(1U, 4U))}, {"FullLineOutput", true}}));
      },
      [&] {
        if (Collect(std::move(selector), std::move(options)) != Codes{})
          throw error;
      });
  // Without this floor the loop below would also pass on an empty list.
  ASSERT_GT(thrown.size(), 20u);
  for (const Common::Error& failure : thrown)
    EXPECT_THAT(CodesOf(failure), testing::Contains(CodeOfLendingFault)) << "call " << &failure - &thrown[0] + 1;
  EXPECT_TRUE(answers.units.empty());
}

} // namespace
