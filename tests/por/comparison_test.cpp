/*
 * Checks that unit trees compare in one consistent order and that equality agrees with it, apart
 * from the exceptions tested for NaN and empty names. Hand-written ladders go through
 * ExpectAscending, which sets the listed units against one another in both directions; random
 * trees then test the same laws at scale and across unit models. Repeating and Interleaving wrap a
 * unit and replace its trait enumeration, so that the algorithms also meet repeated and unsorted
 * traits. The paired walks come last, tested by recording the calls that a walker receives.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>

#include "enterprise/common/por/access/trait_sieve.h"
#include "enterprise/common/por/util/compare.h"
#include "enterprise/common/por/util/compare_errors.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/util/paired_walks.h"
#include "enterprise/common/por/walk/unit_printer.h"
#include "ext/plain_objects.h"
#include "tests/support/errors.h"
#include "tests/support/random_units.h"
#include "tests/support/units.h"

namespace Por::Util {
namespace {

using namespace Testing;

// Every unit must order before all that follow it, and equal only a copy of itself.
template <typename... Values>
void ExpectAscending(Values&&... values) {
  const UnitPtr units[] = {Value(std::forward<Values>(values))...};
  for (size_t i = 0; i < std::size(units); ++i) {
    for (size_t j = 0; j < std::size(units); ++j) {
      SCOPED_TRACE(testing::Message() << i << " against " << j << " of " << std::size(units));
      // The right side is a fresh copy, so that two distinct objects meet even where i equals j. A
      // unit compared with itself could pass by identity alone, as the NaN test below shows.
      const UnitPtr right = CopyUnit(*units[j], GetDefaultUnitFactory());
      // Gives 1, 0 or -1: for i = 2 and j = 0 it is 1 - 0 = 1. The comparison must return exactly
      // these values, not merely the right sign.
      EXPECT_EQ(CompareUnits(*units[i], *right), (i > j) - (i < j));
      EXPECT_EQ(LessUnits(*units[i], *right), i < j);
      EXPECT_EQ(AreUnitsEqual(*units[i], *right), i == j);
    }
  }
}

TEST(Ordering, KindDecidesBeforeValue) {
  // Neighbours of different kinds are chosen so that their values contradict the order: uint8_t
  // 255 stands before int8_t -1, and UINT64_MAX before INT64_MIN. Within a kind the number
  // decides, so 0x80000000u follows 1u.
  ExpectAscending(Nil(), false, true, uint8_t{1}, uint8_t{255}, int8_t{-1}, int8_t{1}, int16_t{-1}, 1u, 0x80000000u, -1,
                  1, UINT64_MAX, INT64_MIN, -0.5, 0.5, Blob{}, Common::Guid{}, u"", Common::Error{}, Array(),
                  Composite());
}

TEST(Ordering, SequencesCompareAsUnsigned) {
  // A prefix comes before the longer blob, but length decides nothing else: {1, 0xFF} precedes
  // {2}. Read as signed, 0x80 would be negative and come first.
  ExpectAscending(Blob{1, 2}, Blob{1, 2, 0}, Blob{1, 0xFF}, Blob{2}, Blob{0x80});
  // Strings go by UTF-16 code unit, not by code point: U+1F600 starts with the surrogate 0xD83D
  // and so precedes U+FFFD. U+0100 after "ab" rules out a comparison of little-endian bytes, where
  // its leading 00 would put it first.
  ExpectAscending(u"B", u"a", u"ab", u"\u0100", u"\U0001F600", u"\uFFFD");
  ExpectAscending(Common::Guid{1, 0, 0, {0, 9}}, Common::Guid{1, 0, 0, {1, 0}}, Common::Guid{0x80000000});
}

TEST(Ordering, ShapeDecidesBeforeContent) {
  // The number of elements decides first, so the single 5 precedes {1, 2}. Only then do the
  // elements count, with their traits: a bare 5 comes before a 5 that has a trait.
  ExpectAscending(Array(), Array(Nil()), Array(5), Array(WithTrait(5, "x")), Array(1, 2), Array(1, 3), Array(2, 1));
  // Count decides first, then the names, then the values. {a: 2, b: 1} precedes {a: 1, c: 1}
  // because b is before c, although the values of a point the other way.
  ExpectAscending(Composite(), Composite({{"a", 1}}), Composite({{"a", 2}}), Composite({{"a", 1}, {"b", 9}}),
                  Composite({{"a", 2}, {"b", 1}}), Composite({{"a", 1}, {"c", 1}}));
}

TEST(Ordering, LeastUnpairedTraitDecidesBetweenEqualValues) {
  // Traits that both sides hold cancel out. If only one side has some left, that side is greater:
  // {x=1} precedes {x=1, x=5}. If both have, the holder of the least one is smaller: {x=1, x=5}
  // precedes {x=3} because of x=1. The closing 1 shows that the value itself outranks any traits.
  ExpectAscending(0, WithTrait(0, "x", 1), WithTrait(WithTrait(0, "x", 5), "x", 1), WithTrait(0, "x", 3),
                  WithTrait(0, "y", 1), 1);

  const UnitPtr one = WithTrait(0, "x", 1);
  const UnitPtr two = WithTrait(WithTrait(0, "x", 1), "y", 2);
  // The value functions ignore the traits of the two units, so both zeros count as equal here.
  // Inclusion, unlike equality, holds in one direction only.
  EXPECT_TRUE(AreValuesEqual(*one, *two) && CompareValues(*one, *two) == 0);
  EXPECT_TRUE(AreTraitsIncluded(*one, *two));
  EXPECT_FALSE(AreTraitsIncluded(*two, *one) || AreTraitsEqual(*one, *two));
}

TEST(Ordering, ErrorsCompareByCodeThenCauseThenParameters) {
  static constexpr Common::ParameterKind<const char16_t*> Wide{"p,$module"};
  static constexpr Common::ParameterKind<const char*> Narrow{"p,$module"};
  static constexpr Common::ParameterKind<uint64_t> Number{"p,$module"};
  static constexpr Common::ParameterKind<uint64_t> OtherName{"q,$module"};
  const auto number = [](uint64_t value) { return Number.Make(1, u"", {}, value); };

  // With equal codes, an error without a cause precedes one that has a cause, whatever the
  // parameters: the one named q stands before number(1) with its cause. Parameters have a fixed
  // order but not a natural one: 13 comes before 2, and the wide strings follow their
  // little-endian bytes 00 01, 01 00, 61 00 rather than their code units. The last code would come
  // first if it were read as signed.
  ExpectAscending(Common::Error{}, SomeError(1), number(13), number(2), Narrow.Make(1, u"", {}, "ab"),
                  Narrow.Make(1, u"", {}, "b"), Wide.Make(1, u"", {}, u"\u0100"), Wide.Make(1, u"", {}, u"\u0001"),
                  Wide.Make(1, u"", {}, u"aa"), OtherName.Make(1, u"", {}, 0), number(1).SetCause(number(9)),
                  number(9).SetCause(number(1)), SomeError(1).SetCause(SomeError(2)), SomeError(0x80000000));
  ExpectAscending(number(uint64_t{1} << 63), number(0));
  // Neither the message text nor the line tag takes part in the comparison.
  EXPECT_EQ(CompareErrors(SomeError(1), Common::Error(1, "Another message", LineTag{1, "file", "function", 2})), 0);
}

TEST(Ordering, LongCauseChainsNeedNoStack) {
  Common::Error chain;
  // A comparison that called itself for each cause would need a frame per link, 300,000 deep. The
  // codes agree link by link, so the difference shows only where the shorter chain, with 299,999
  // links, ends.
  for (int i = 0; i < 300'000; ++i)
    chain = SomeError(1).SetCause(chain);
  EXPECT_EQ(CompareErrors(chain, chain.Cause()), 1);
}

TEST(Ordering, NaNAndTheEmptyNameAreTheExceptions) {
  const UnitPtr nan = Value(std::nan(""));
  // With NaN the result is 1 in both directions, so swapping the operands does not negate it.
  // Sorting code cannot rely on CompareUnits for units that hold NaN.
  EXPECT_EQ(CompareUnits(*nan, *Value(1.0)), 1);
  EXPECT_EQ(CompareUnits(*Value(1.0), *nan), 1);
  // A unit equals itself even if it holds NaN, yet the value functions on the next line deny it
  // for the very same object. Code that swaps one family for the other changes this answer.
  EXPECT_TRUE(CompareUnits(*nan, *nan) == 0 && AreUnitsEqual(*nan, *nan));
  EXPECT_TRUE(CompareValues(*nan, *nan) == 1 && !AreValuesEqual(*nan, *nan));
  EXPECT_TRUE(CompareUnits(*Value(0.0), *Value(-0.0)) == 0 && AreUnitsEqual(*Value(0.0), *Value(-0.0)));

  // Here a result of 0 does not imply equality: the property with the empty name escapes the order
  // but not AreUnitsEqual.
  const UnitPtr unnamed = Composite({{"", 1}});
  EXPECT_TRUE(CompareUnits(*unnamed, *Composite()) == 0 && !AreUnitsEqual(*unnamed, *Composite()));
}

// Only a unit of the host's making can show one trait twice.
TEST(Ordering, RepeatedTraitsCountOnce) {
  struct Repeating final : View::DelegatingUnit, View::Traits {
    using DelegatingUnit::DelegatingUnit;
    // The object serves as its own trait collection, so that whoever asks for the traits lands in
    // the overrides below.
    const View::Traits& traits() const override { return *this; }
    void ForEach(ItemProcessor<const View::Trait>& processor) const override { Repeat(processor); }
    void ForEach(const Name& name, ItemProcessor<const View::Trait>& processor) const override {
      Repeat(processor, &name);
    }
    void Repeat(ItemProcessor<const View::Trait>& processor, const Name* name = nullptr) const {
      auto twice = MakeProcessor<const View::Trait>([&](const View::Trait& trait) {
        // If the processor returns true at the first showing, the second is skipped and the
        // enumeration ends, so a request to stop is still honoured. A trait that fails the name
        // filter returns false and lets the enumeration go on.
        return (!name || trait.name() == *name) && (processor.Process(trait) || processor.Process(trait));
      });
      // The qualified call reaches the wrapped unit's traits. An unqualified traits() would return
      // this object again and recurse without end.
      DelegatingUnit::traits().ForEach(twice);
    }
  };
  const UnitPtr one = WithTrait(0, "x", 1);
  const UnitPtr two = WithTraits(0, {{"x", 1}, {"x", 2}});
  const Repeating repeating(*one);
  EXPECT_TRUE(AreUnitsEqual(repeating, *one) && AreUnitsEqual(*one, repeating));
  // The wrapper shows x=1 twice and the other unit shows x=1 and x=2, so both show two traits of
  // one name. Equality that compared counts and then looked up only one side's traits would
  // wrongly match them.
  EXPECT_FALSE(AreUnitsEqual(repeating, *two) || AreUnitsEqual(*two, repeating));
  EXPECT_EQ(CompareUnits(repeating, *one), 0);
  // The copy has merged the two showings into one trait, so only one can be removed.
  EXPECT_EQ(RemoveTrait(*CopyUnit(repeating, GetDefaultUnitFactory()), "x"), 1u);
}

// A host may lend every trait of an enumeration through one adapter, so that all of them share one address.
TEST(Ordering, LentTraitsAreComparedByWhatTheyHold) {
  const UnitPtr one = Lent(WithTrait(0, "x", 1));
  const UnitPtr two = Lent(WithTraits(0, {{"x", 1}, {"y", 2}}));
  EXPECT_FALSE(AreUnitsEqual(*one, *two));
  EXPECT_FALSE(AreUnitsEqual(*two, *one));
  // The same traits in another order make an equal unit.
  EXPECT_TRUE(AreUnitsEqual(*two, *Lent(WithTraits(0, {{"y", 2}, {"x", 1}}))));

  const UnitPtr left = Lent(WithTraits(0, {{"b", 1}, {"y", 2}}));
  const UnitPtr right = Lent(WithTraits(0, {{"b", 1}, {"c", 3}}));
  // b=1 pairs off, which leaves y=2 on the left and c=3 on the right. The lesser name c belongs to
  // the right, so the left is greater.
  EXPECT_EQ(CompareUnits(*left, *right), 1);
  EXPECT_EQ(CompareUnits(*right, *left), -1);
  // The least trait on the left is x=1, although x=5 was given first. Taking the first one shown
  // would compare 5 with 3 and return 1.
  EXPECT_EQ(CompareUnits(*Lent(WithTraits(0, {{"x", 5}, {"x", 1}})), *Lent(WithTrait(0, "x", 3))), -1);
}

// A lent unit of one trait name whose values repeat: `count` traits, holding the numbers below `distinct` in turn,
// from `first` on.
UnitPtr WithRepeatedTraits(uint32_t count, uint32_t distinct, uint32_t first = 0) {
  UnitPtr unit = LendingUnitFactory().CreateNil();
  // For count 5, distinct 3 and first 2 the values are 2, 0, 1, 2, 0.
  for (uint32_t number = 0; number < count; ++number)
    AddTrait(*unit, "x", LendingUnitFactory().Create((first + number) % distinct), LendingUnitFactory());
  return unit;
}

// Only which values a name has counts, not how often each comes nor where. The sets are small, so that every way in
// which one side's repeats may lie among the other's comes up.
TEST(Equality, RepeatedLentTraitsCountOnce) {
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    UnitPtr units[2];
    // The reference answer: a set drops repeats and forgets the order, which is just what equality
    // of traits should do.
    std::set<std::pair<std::string, int32_t>> held[2];
    for (int side = 0; side < 2; ++side) {
      units[side] = LendingUnitFactory().CreateNil();
      // Draws from 0 to 6 traits out of six possible pairs of name and value, so empty sides,
      // repeats and equal sets all have a fair chance.
      for (uint32_t count = random() % 7; count > 0; --count) {
        const std::string name = random() % 3 ? "x" : "y";
        const auto value = static_cast<int32_t>(random() % 3);
        AddTrait(*units[side], Name(name), LendingUnitFactory().Create(value), LendingUnitFactory());
        held[side].emplace(name, value);
      }
    }
    ASSERT_EQ(AreUnitsEqual(*units[0], *units[1]), held[0] == held[1]) << round;
    // The sides are swapped here, so that a fault in only one direction shows too.
    ASSERT_EQ(AreTraitsEqual(*units[1], *units[0]), held[0] == held[1]) << round;
  }
}

// Each trait needs only its first equal partner, so that many traits with few values cost in proportion to their
// number. Counted in calls into the host's units.
TEST(Equality, ManyRepeatedTraitsCostInProportionToTheirNumber) {
  const auto calls = [](uint32_t count) {
    const UnitPtr left = WithRepeatedTraits(count, 8);
    // Starting at 3 shifts the sequence to 3, 4, ..., 7, 0, ..., but for 8 traits or more the set
    // stays 0 to 7. The unequal unit differs only by holding 8 as well.
    const UnitPtr right = WithRepeatedTraits(count, 8, 3);
    const UnitPtr unequal = WithRepeatedTraits(count, 9);
    FailLendingCall(0);
    EXPECT_TRUE(AreUnitsEqual(*left, *right));
    EXPECT_FALSE(AreUnitsEqual(*left, *unequal) || AreUnitsEqual(*unequal, *left));
    return CountLendingCalls();
  };
  const uint64_t few = calls(300);
  const uint64_t many = calls(1200);
  // Four times the traits should cost about four times the calls, while pairing each with each
  // would cost about sixteen times. The factor 5 leaves room for fixed costs.
  EXPECT_LE(many, 5 * few) << few << " calls for 300 traits, " << many << " for 1,200";
}

using RandomOrder = testing::TestWithParam<ModelPair>;

TEST_P(RandomOrder, CopiesAreEqualAndTheOrderAgreesWithEquality) {
  RandomUnits random(1, GetParam().source());
  std::vector<UnitPtr> trees;
  std::set<uint32_t> kinds;
  for (int i = 0; i < 300; ++i) {
    // The reference is to the unit, not to its slot in the vector, so it stays valid when the
    // vector grows.
    const View::Unit& tree = *trees.emplace_back(random.Next(i % 4));
    kinds.insert(GetValueTypeIndex(tree));
    const UnitPtr copy = CopyUnit(tree, GetParam().target());
    ASSERT_TRUE(AreUnitsEqual(tree, *copy) && AreUnitsEqual(*copy, tree)) << i;
    // The list already contains the tree just made, so its copy is also compared with its own
    // original.
    for (const UnitPtr& other : trees) {
      const int32_t order = CompareUnits(*copy, *other);
      ASSERT_EQ(order, -CompareUnits(*other, *copy)) << i;
      ASSERT_EQ(order == 0, AreUnitsEqual(*copy, *other)) << i;
    }
  }
  // Guards the coverage: if some kind never came up at a root, the assertions above would have
  // said less than they seem to.
  EXPECT_EQ(kinds.size(), KindCount);
}

// Over units whose names differ the first unmatched name decides, and {c} < {B, c} < {a, an} while {c} > {a, an}.
// Where only values decide, the order must be transitive.
TEST_P(RandomOrder, IsTransitiveWhereOnlyValuesDecide) {
  RandomUnits random(3, GetParam().source(), RandomUnits::WithSharedNames);
  std::vector<UnitPtr> trees;
  std::vector<UnitPtr> copies;
  for (int i = 0; i < 200; ++i) {
    trees.push_back(random.Next(i % 4));
    copies.push_back(CopyUnit(*trees.back(), GetParam().target()));
  }

  // Each comparison is of a tree with a copy in the other model; a tree's copy stands in for it on the right.
  const size_t count = trees.size();
  // A flat table: entry i * count + j holds tree i against copy j. Filling it once takes 40,000
  // comparisons; the triple loop below then only looks results up.
  std::vector<int32_t> order(count * count);
  for (size_t i = 0; i < count; ++i) {
    for (size_t j = 0; j < count; ++j)
      order[i * count + j] = CompareUnits(*trees[i], *copies[j]);
  }
  size_t chainsOfOneKind = 0;
  for (size_t i = 0; i < count; ++i) {
    for (size_t j = 0; j < count; ++j) {
      const int32_t first = order[i * count + j];
      if (first > 0)
        continue;
      for (size_t k = 0; k < count; ++k) {
        const int32_t second = order[j * count + k];
        if (second > 0)
          continue;
        // From i <= j and j <= k the result for i and k follows: -1 and 0 give -1, while 0 and 0
        // give 0. This also requires that equal units be interchangeable in the order.
        ASSERT_EQ(order[i * count + k], std::min(first, second)) << i << " " << j << " " << k;
        // Counts strict chains whose ends are of the same kind, where something other than the
        // kind had to decide.
        chainsOfOneKind += first < 0 && second < 0 && GetValueTypeIndex(*trees[i]) == GetValueTypeIndex(*trees[k]);
      }
    }
  }
  // Chains that the kinds alone settle would hide a fault below the root.
  EXPECT_GT(chainsOfOneKind, 10'000u);
}

INSTANTIATE_OVER_MODEL_PAIRS(RandomOrder);

// NaN and the empty name are exceptions to the rules above, but the answers must not depend on the model.
TEST(RandomTrees, BothModelsGiveTheSameAnswersAlsoForNaNAndEmptyNames) {
  RandomUnits random(2, GetDefaultUnitFactory(), RandomUnits::WithNaNAndEmptyNames);
  std::vector<std::pair<UnitPtr, UnitPtr>> trees;
  for (int i = 0; i < 200; ++i) {
    UnitPtr tree = random.Next(i % 4);
    UnitPtr lent = CopyUnit(*tree, LendingUnitFactory());
    // The printed text confirms the copy, since equality may deny it for a tree that holds NaN.
    ASSERT_EQ(UnitToString(*lent), UnitToString(*tree)) << i;
    for (const auto& [otherTree, otherLent] : trees) {
      const int32_t order = CompareUnits(*tree, *otherTree);
      ASSERT_EQ(CompareUnits(*lent, *otherLent), order) << i;
      ASSERT_EQ(CompareUnits(*lent, *otherTree), order) << i;
      // The reverse direction is asked of both models instead of being derived by negation, which
      // fails for NaN.
      ASSERT_EQ(CompareUnits(*otherLent, *lent), CompareUnits(*otherTree, *tree)) << i;
      ASSERT_EQ(AreUnitsEqual(*lent, *otherLent), AreUnitsEqual(*tree, *otherTree)) << i;
      ASSERT_EQ(AreUnitsEqual(*tree, *otherLent), AreUnitsEqual(*tree, *otherTree)) << i;
    }
    // Stored only after the loop, so that no tree is compared with itself, where identity could
    // hide a NaN.
    trees.emplace_back(std::move(tree), std::move(lent));
  }
}

// A host need not keep its traits in the order of their names. This one shows every other trait, then the rest,
// so that a name may come again after others.
struct Interleaving final : View::DelegatingUnit, View::Traits {
  using DelegatingUnit::DelegatingUnit;
  const View::Traits& traits() const override { return *this; }
  void ForEach(ItemProcessor<const View::Trait>& processor) const override { Interleave(processor); }
  void ForEach(const Name& name, ItemProcessor<const View::Trait>& processor) const override {
    Interleave(processor, &name);
  }
  void Interleave(ItemProcessor<const View::Trait>& processor, const Name* name = nullptr) const {
    const auto each = [&](auto function) {
      auto inner = MakeProcessor<const View::Trait>(function);
      name ? DelegatingUnit::traits().ForEach(*name, inner) : DelegatingUnit::traits().ForEach(inner);
    };
    size_t count = 0;
    // Counts through the same name filter as the steps below, so that positions refer to the
    // traits this call may show.
    each([&](const View::Trait&) { ++count; });
    bool stopped = false;
    for (size_t step = 0; step < count && !stopped; ++step) {
      // Even positions come first, then the odd ones: for five traits the order is 0, 2, 4, 1, 3.
      const size_t position = step < (count + 1) / 2 ? 2 * step : 2 * (step - (count + 1) / 2) + 1;
      size_t index = 0;
      // Each step enumerates afresh and ends at the wanted position by returning true, whatever
      // the processor answered. That answer goes into stopped, which ends the outer loop.
      each([&](const View::Trait& trait) { return index++ == position && (stopped = processor.Process(trait), true); });
    }
  }
};

TEST(RandomTrees, AreEqualWhateverTheOrderOfTheirTraitNames) {
  for (const auto variety : {RandomUnits::Ordinary, RandomUnits::WithSharedNames}) {
    RandomUnits random(4, GetDefaultUnitFactory(), variety);
    std::vector<UnitPtr> trees;
    for (int i = 0; i < 60; ++i)
      trees.push_back(random.Next(1 + i % 3));
    for (size_t i = 0; i < trees.size(); ++i) {
      const Interleaving interleaved(*trees[i]);
      for (size_t j = 0; j < trees.size(); ++j) {
        // The expected answer comes from the original trees, so the test asks only whether
        // reordering changes it.
        const bool equal = i == j || AreUnitsEqual(*trees[i], *trees[j]);
        ASSERT_EQ(AreUnitsEqual(interleaved, *trees[j]), equal) << variety << " " << i << " " << j;
        ASSERT_EQ(AreUnitsEqual(*trees[j], interleaved), equal) << variety << " " << i << " " << j;
      }
    }
  }
}

// Writes "=" for a pair, "<" and ">" for what only the left or the right has.
template <typename Item>
struct RecordingWalker final : PairWalker<Item> {
  explicit RecordingWalker(size_t limit) : limit(limit) {}

  bool ProcessPair(const Item&, const Item&) override { return Record('='); }
  bool ProcessLeftOverflow(const Item&) override { return Record('<'); }
  bool ProcessRightOverflow(const Item&) override { return Record('>'); }
  // Returns true, the request to stop, exactly when the limit is reached. A walk that carried on
  // regardless would make the string longer than the limit and fail the check.
  bool Record(char call) { return (calls += call).size() == limit; }

  size_t limit;
  std::string calls;
};

// type_identity_t keeps left and right out of deduction: the walk function alone fixes Container,
// and the arguments may then convert to it.
template <typename Container, typename Item>
void ExpectWalk(void (*walk)(const Container&, const Container&, PairWalker<Item>&),
                const std::type_identity_t<Container>& left, const std::type_identity_t<Container>& right,
                const std::string& calls) {
  // For "=<<" the limits run from 1 to 4. The first three stop the walk after each call; the
  // fourth is never reached and shows that the walk ends by itself.
  for (size_t limit = 1; limit <= calls.size() + 1; ++limit) {
    RecordingWalker<Item> walker(limit);
    walk(left, right, walker);
    EXPECT_EQ(walker.calls, calls.substr(0, limit));
  }
}

TEST(PairedWalks, ShowPairsAndLeftoversAndStopWhenTold) {
  ExpectWalk(WalkArrayElements, GetArrayValue(*Array(1, 2, 3)), GetArrayValue(*Array(4)), "=<<");
  ExpectWalk(WalkArrayElements, GetArrayValue(*Array(1)), GetArrayValue(*Array(2, 3, 4)), "=>>");
  // Properties pair by name alone, so c=1 meets c=2. What only the right has comes after
  // everything on the left; a plain merge by name would give "><=>".
  ExpectWalk(WalkCompositeProperties, GetCompositeValue(*Composite({{"b", 1}, {"c", 1}})),
             GetCompositeValue(*Composite({{"a", 2}, {"c", 2}, {"d", 2}})), "<=>>");
  // Traits pair by name and value: a=1 and a=9 are both left over, and only b=2 forms a pair.
  ExpectWalk(WalkUnitTraits, *WithTrait(WithTrait(0, "a", 1), "b", 2),
             *WithTrait(WithTrait(WithTrait(0, "a", 9), "b", 2), "c", 3), "<=>>");
}

} // namespace
} // namespace Por::Util
