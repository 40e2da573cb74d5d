/*
 * Checks UnitBuilderHandle, which builds a unit tree through chained calls: values, arrays,
 * composites, properties and traits open levels, End closes one, and Result gives out the finished
 * root. Unit replays a whole existing tree into the builder. Tests start from an empty builder or,
 * through Reopen, inside a property that already has a value. The last test makes random calls and
 * checks that the builder can still be used.
 */
#include <gtest/gtest.h>

#include <functional>

#include "enterprise/common/por/builder/unit_builder_handle.h"
#include "enterprise/common/por/error_codes.h"
#include "enterprise/common/por/util/equal.h"
#include "tests/support/errors.h"
#include "tests/support/random_units.h"
#include "tests/support/unit_texts.h"

namespace Por {
namespace {

using namespace Testing;
using Builder = Util::UnitBuilderHandle;

Builder NewBuilder() { return Util::MakeUnitBuilder(GetDefaultUnitFactory()); }

// Stands in the existing property "p".
Builder Reopen(UnitPtr value) { return NewBuilder().Unit(*Composite({{"p", std::move(value)}})).Property("p"); }

// Adds the End that closes the root, so the chains passed in here stop one End short.
std::string Closed(const Builder& builder) { return Shown(builder.End().Result()); }

using RandomReplay = testing::TestWithParam<ModelPair>;

TEST_P(RandomReplay, EqualsItsSource) {
  for (uint32_t seed = 0; seed < 1000; ++seed) {
    const UnitPtr source = RandomUnits(seed, GetParam().source()).Next();
    // Unit leaves the replayed root open, hence the End before Result.
    const UnitPtr replay = Util::MakeUnitBuilder(GetParam().target()).Unit(*source).End().Result();
    // Equality is asked both ways, since source and replay may come from different factories.
    ASSERT_TRUE(Util::AreUnitsEqual(*source, *replay) && Util::AreUnitsEqual(*replay, *source))
        << Shown(source) << Shown(replay);
  }
}

INSTANTIATE_OVER_MODEL_PAIRS(RandomReplay);

TEST(UnitBuilder, ResultIsTheRootClosedLastAndIsGivenOnce) {
  const Builder builder = NewBuilder();
  EXPECT_FALSE(builder.Result());
  // One End too many after the root has closed leaves no result to give out.
  EXPECT_FALSE(builder.DWord(1).End().End().Result());
  // The same builder then starts a new root, and that one is the result; asking a second time
  // gives nothing.
  EXPECT_EQ(Closed(builder.DWord(1).End().String()), Shown(Value(u"")));
  EXPECT_FALSE(builder.Result());
}

TEST(UnitBuilder, ValueWithoutAPlaceIsDropped) {
  EXPECT_EQ(Closed(NewBuilder().Composite().DWord(1)), Shown(Composite()));
  // The 1 has not been closed when the 2 arrives, so the 2 is not a second element.
  EXPECT_EQ(Closed(NewBuilder().Array().DWord(1).DWord(2).End().End()), Shown(Array(1u)));
  // Standing at a property that holds an array is not the same as being inside it: without a call
  // of Array the 2 is not appended.
  EXPECT_EQ(Closed(Reopen(Array(1u)).DWord(2).End()), Shown(Composite({{"p", Array(1u)}})));
}

TEST(UnitBuilder, NilGivesWayAndItsLevelKeepsItsRole) {
  EXPECT_EQ(Closed(NewBuilder().Nil().DWord(1)), Shown(Value(1u)));
  EXPECT_EQ(Closed(NewBuilder().Array().Nil().DWord(1).End()), Shown(Array(1u)));
  // The value that replaces a nil takes over its place, so the 2 becomes the value of the trait
  // and not of the unit.
  EXPECT_EQ(Closed(NewBuilder().DWord(1).Trait("t").Nil().DWord(2).End()), Shown(WithTrait(1u, "t", 2u)));
  // A nil that gives way takes its traits with it.
  EXPECT_EQ(Closed(Reopen(WithTrait(Nil(), "Nil")).DWord(2).End()), Shown(Composite({{"p", 2u}})));
  // Opening the existing array starts at its first element. The 7 replaces the nil there, and its
  // new trait stays nil; the 8 overwrites the 2, and the 3 is not touched.
  EXPECT_EQ(
      Closed(Reopen(Array(Nil(), 2u, 3u)).Array().Nil().DWord(7).Trait("t").Nil().End().End().DWord(8).End().End()),
      Shown(Composite({{"p", Array(WithTrait(7u, "t"), 8u, 3u)}})));
}

TEST(UnitBuilder, ArrayReplacesANilPropertyAsAWhole) {
  EXPECT_EQ(Closed(Reopen(Nil()).Unit(*Array(1u, 2u)).End()), Shown(Composite({{"p", Array(1u, 2u)}})));
}

TEST(UnitBuilder, ReplayMergesIntoWhatExists) {
  const UnitPtr first = Composite({{"kept", 1u},
                                   {"long", Array(1u, 2u, 3u)},
                                   {"short", Array(1u)},
                                   {"inner", Composite({{"a", WithTrait(1u, "t")}})}});
  const UnitPtr second = Composite(
      {{"long", Array(7u)}, {"short", Array(7u, u"x")}, {"inner", Composite({{"a", WithTrait(2u, "t")}, {"b", 3u}})}});
  // Arrays are merged by position: the 7 overwrites the first element of "long" and leaves 2 and
  // 3, while "short" grows by the text. "b" is added, and "kept" stays though the second tree does
  // not mention it.
  EXPECT_EQ(Closed(NewBuilder().Unit(*first).Unit(*second)),
            Shown(Composite({{"kept", 1u},
                             {"long", Array(7u, 2u, 3u)},
                             {"short", Array(7u, u"x")},
                             {"inner", Composite({{"a", WithTrait(2u, "t")}, {"b", 3u}})}})));
}

TEST(UnitBuilder, MisuseThrows) {
  // A property or trait needs a unit to belong to, and a property must have a value when it is
  // closed. A value written over an existing one must be of its kind: text over a number is
  // refused, also at an array's first element.
  const std::pair<std::function<void()>, uint32_t> cases[] = {
      {[] { NewBuilder().Property("p"); }, Errors::NullArgument},
      {[] { NewBuilder().Composite().Property("p").End(); }, Errors::NullArgument},
      {[] { NewBuilder().Trait("t").Nil().End(); }, Errors::NullArgument},
      {[] { NewBuilder().Array().Property("p"); }, Errors::TypeMismatch},
      {[] { Reopen(Value(1u)).String(); }, Errors::AssignKindMismatch},
      {[] { Reopen(Array(1u)).Array().String(); }, Errors::AssignKindMismatch},
  };
  // The loop variable is a reference into the array, so the subtraction in the message gives the
  // index of the case.
  for (const auto& misuse : cases)
    EXPECT_EQ(Thrown(misuse.first).Code(), misuse.second) << "case " << &misuse - cases;
}

TEST(UnitBuilder, SurvivesAnySequenceOfCalls) {
  // End is listed twice, which makes it two of the eight choices, so levels are closed more often.
  const std::function<void(const Builder&)> calls[] = {
      &Builder::Nil,
      &Builder::Array,
      &Builder::Composite,
      &Builder::End,
      &Builder::End,
      [](const Builder& builder) { builder.DWord(1); },
      [](const Builder& builder) { builder.Property("p"); },
      [](const Builder& builder) { builder.Trait("t"); },
  };
  constexpr int Length = 10;
  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    const Builder builder = Reopen(Array(Nil(), Array(Nil()), Composite({{"p", Nil()}})));
    // Misuse is expected among random calls; Thrown catches the error, and the next call meets the
    // builder as the failure left it.
    for (int step = 0; step < Length; ++step)
      Thrown([&] { calls[random() % std::size(calls)](builder); });
    // Reopen leaves two levels open, the composite and its property. Even if each of the 10 calls
    // opened one more, 12 calls of End close them.
    for (int step = 0; step < Length + 2; ++step)
      Thrown([&] { builder.End(); });
    // With nothing left open, the 5 has to become a new root, with no remains of the earlier
    // calls.
    ASSERT_EQ(Closed(builder.DWord(5)), Shown(Value(5u)));
  }
}

} // namespace
} // namespace Por
