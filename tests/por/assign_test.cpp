/*
 * Checks AssignUnit, which writes the values of one unit tree into another that already exists.
 * The tests cover what stays, what is refused, how the cost grows with depth, how array elements
 * are copied, and source and target that overlap. They run on units in memory and on units lent by
 * a host, and AreUnitsEqual mostly judges the result. The switches for lent units outlast a single
 * call, so a test that sets one has to set it back.
 */
#include "enterprise/common/por/util/assign.h"

#include <gmock/gmock.h>

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/equal.h"
#include "tests/support/errors.h"
#include "tests/support/random_units.h"
#include "tests/support/units.h"

namespace Por::Util {
namespace {

using namespace Testing;

void Assign(Modification::Unit& target, const View::Unit& source) {
  AssignUnit(target, source, GetDefaultUnitFactory());
}

TEST(Assign, WritesValuesInPlaceAndKeepsWhatTheSourceDoesNotMention) {
  // Start and expected result come from the same recipe, so they differ only in the three
  // arguments.
  const auto tree = [](int number, UnitPtr list, uint32_t code) {
    return Composite({{"kept", u"text"},
                      {"list", std::move(list)},
                      {"nested", Composite({{"error", SomeError(code)}})},
                      {"nil", Nil()},
                      {"number", WithTrait(WithTrait(number, "both"), "own")}});
  };
  const UnitPtr target = tree(1, Array(1, 2, 3), 1);
  const void* const number = IdentityOf(GetRequiredProperty(*target, "number").unit());

  // The list of three ends up with the single new element, as arrays are replaced whole. The
  // number's "own" trait and the "kept" property are not in the source and stay, and the number is
  // still the same unit, with its value set in place.
  Assign(*target, *Composite({{"list", Array(WithTrait(u"new", "x"))},
                              {"nested", Composite({{"error", SomeError(2)}})},
                              {"nil", Nil()},
                              {"number", WithTrait(2, "both")}}));
  EXPECT_TRUE(AreUnitsEqual(*target, *tree(2, Array(WithTrait(u"new", "x")), 2)));
  EXPECT_EQ(IdentityOf(GetRequiredProperty(*target, "number").unit()), number);
}

TEST(Assign, RefusalAtAnyDepthChangesNothing) {
  const auto tree = [](int number, UnitPtr deep) {
    return Composite({{"a", number}, {"b", Array(number)}, {"c", std::move(deep)}});
  };
  const auto original = [&] { return tree(1, Composite({{"d", WithTrait(1, "x", 1)}})); };
  // The source may name only what the target has: a missing property, another kind (1u against 1,
  // nil against a composite) and a trait that is missing or has another value are refused. The
  // last case breaks both the kind and the trait rule and must report the trait.
  const struct {
    UnitPtr deep;
    uint32_t code;
  } cases[] = {
      {Composite({{"e", 1}}), 0xFA0010},
      {Composite({{"d", 1u}}), 0xFA0011},
      {Nil(), 0xFA0011},
      {Composite({{"d", WithTrait(1, "x", 2)}}), 0xFA0012},
      {Composite({{"d", WithTrait(u"traits are checked before kinds", "y")}}), 0xFA0012},
  };
  for (const auto& refused : cases) {
    const UnitPtr target = original();
    // "a" and "b" would change from 1 to 2 and come before "c", where the refusal lies. Finding
    // them unchanged shows that the whole tree is checked before the first write.
    const UnitPtr source = tree(2, CopyUnit(*refused.deep, GetDefaultUnitFactory()));
    EXPECT_EQ(Thrown([&] { Assign(*target, *source); }).Code(), refused.code);
    EXPECT_TRUE(AreUnitsEqual(*target, *original()));
  }
}

// A host's target may answer differently once it has been changed: here it stops showing its traits.
TEST(Assign, ChecksEachPropertyAgainRightBeforeAssigningIt) {
  const UnitPtr target = Lent(Composite({{"a", WithTrait(1, "t")}, {"b", WithTrait(1, "t")}}));
  const UnitPtr source = Composite({{"a", WithTrait(2, "t")}, {"b", WithTrait(2, "t")}});
  HideLendingTraitsOnceAValueIsSet(true);
  // The check of the whole tree passes while the traits still show. Setting "a" to 2 hides them,
  // so the second check refuses "b", which keeps its 1. What was written before a late refusal is
  // not taken back.
  const Common::Error thrown = Thrown([&] { Assign(*target, *source); });
  // Switched off before the comparison, which has to see the traits again.
  HideLendingTraitsOnceAValueIsSet(false);
  EXPECT_EQ(thrown.Code(), 0xFA0012u);
  EXPECT_TRUE(AreUnitsEqual(*target, *Composite({{"a", WithTrait(2, "t")}, {"b", WithTrait(1, "t")}})));
}

// Each pair is checked with the whole tree and once more right before it is assigned, so that a deep tree costs in
// proportion to its size. Counted in calls into the host's units.
TEST(Assign, DeepTreesCostInProportionToTheirSize) {
  // Each level adds one composite with a number, the level below and a trait, so the size grows in
  // step with the depth.
  const auto chain = [](uint32_t depth, int32_t number) {
    UnitPtr unit = Value(number);
    for (; depth > 0; --depth)
      unit = WithTrait(Composite({{"a", number}, {"b", std::move(unit)}}), "t");
    return Lent(unit);
  };
  const auto calls = [&](uint32_t depth) {
    const UnitPtr target = chain(depth, 1);
    const UnitPtr source = chain(depth, 2);
    FailLendingCall(0);
    AssignUnit(*target, *source, LendingUnitFactory());
    // Read before the comparison, whose own calls into the lent units must not count.
    const uint64_t count = CountLendingCalls();
    EXPECT_TRUE(AreUnitsEqual(*target, *source));
    return count;
  };
  const uint64_t shallow = calls(40);
  const uint64_t deep = calls(160);
  // Four times the depth should cost about four times the calls. If each level checked everything
  // below it again, the factor would be near 16, well above the limit of 5.
  EXPECT_LE(deep, 5 * shallow) << shallow << " calls at depth 40, " << deep << " at depth 160";
}

// A host's element may carry one trait twice. What is appended is what a copy through the caller's factory holds.
TEST(Assign, AppendsElementsAsTheCallersFactoryCopiesThem) {
  const auto repeats = [](const View::Unit& unit) {
    uint32_t count = 0;
    ForEachTrait(unit, "r", [&](const View::Trait&) { ++count; });
    return count;
  };
  const struct {
    Construction::UnitFactory& factory;
    uint32_t repeats;
  } cases[] = {{LendingUnitFactory(), 2}, {GetDefaultUnitFactory(), 1}};
  for (const auto& test : cases) {
    UnitPtr element = LendingUnitFactory().Create(1);
    // The host's factory lets the same trait be added twice. A copy through it keeps both, while a
    // copy through the default factory holds one.
    AddTrait(*element, "r", LendingUnitFactory().Create(1), LendingUnitFactory());
    AddTrait(*element, "r", LendingUnitFactory().Create(1), LendingUnitFactory());
    UnitPtr list = LendingUnitFactory().CreateArray();
    AppendArrayElement(*list, std::move(element));
    const UnitPtr source = LendingUnitFactory().CreateComposite();
    AddProperty(*source, "list", std::move(list), LendingUnitFactory());
    const UnitPtr target = Lent(Composite({{"list", Array(0, 0)}}));

    AssignUnit(*target, *source, test.factory);
    const View::Unit& sourceElement = *GetArrayElement(GetRequiredProperty(*source, "list").unit(), 0);
    // The expected count is first confirmed on a plain copy, then on the element that the
    // assignment appended.
    EXPECT_EQ(repeats(*CopyUnit(sourceElement, test.factory)), test.repeats);
    EXPECT_EQ(repeats(*GetArrayElement(GetRequiredProperty(*target, "list").unit(), 0)), test.repeats);
  }
}

TEST(Assign, UnitAssignedToItselfStaysAsItIs) {
  // The same seed gives the same unit, so a second draw stands in for a copy made before the
  // assignment. An array emptied before its elements are read would lose them here.
  for (uint32_t seed = 0; seed < 100; ++seed) {
    const UnitPtr unit = RandomUnits(seed).Next();
    Assign(*unit, *unit);
    EXPECT_TRUE(AreUnitsEqual(*unit, *RandomUnits(seed).Next())) << seed;
  }
}

// Sets every value below the unit, but none in a trait, to the default of its kind, and empties every array.
struct Blanker {
  // Nil is left alone, as it has no value to set. Kinds, properties and traits outside arrays
  // survive, so the blanked unit still has the shape that an assignment demands of its target.
  template <typename Value>
  void Visit(Value& value) {
    using T = TypeOfValue<Value>;
    if constexpr (std::is_same_v<T, ArrayTag>) {
      value.Clear();
    } else if constexpr (std::is_same_v<T, CompositeTag>) {
      Por::ForEachProperty(value, [](Modification::Property& property) { Blank(property.unit()); });
    } else if constexpr (!std::is_same_v<T, NilTag>) {
      value.Set(T{});
    }
  }

  // The adaptor passes the unit's typed value on to Visit, which calls Blank again for each
  // property of a composite.
  static void Blank(Modification::Unit& unit) {
    Blanker blanker;
    Modification::Detail::UnitVisitorAdaptor<Blanker> adaptor(blanker);
    unit.Accept(adaptor);
  }
};

using RandomAssignment = testing::TestWithParam<ModelPair>;

TEST_P(RandomAssignment, GivesAUnitEqualToItsSource) {
  for (uint32_t seed = 0; seed < 500; ++seed) {
    // The same seed builds the same tree with both factories. Blanking one of them makes a target
    // that accepts the other but shares none of its array elements.
    const UnitPtr source = RandomUnits(seed, GetParam().source()).Next();
    const UnitPtr target = RandomUnits(seed, GetParam().target()).Next();
    Blanker::Blank(*target);
    AssignUnit(*target, *source, GetParam().target());
    ASSERT_TRUE(AreUnitsEqual(*target, *source) && AreUnitsEqual(*source, *target)) << seed;
  }
}

INSTANTIATE_OVER_MODEL_PAIRS(RandomAssignment);

TEST(Assign, SourceMayLieInsideTheTargetOrAroundIt) {
  const UnitPtr target = Composite({{"a", Array(Composite({{"a", Array(1, 2)}, {"b", 3}}))}, {"b", 0}});
  // The source is an element of the target's own "a", which the assignment replaces. Its "b", 3,
  // must still arrive, so the source cannot be lost with the old array.
  Assign(*target, *GetArrayElement(GetProperty(*target, "a")->unit(), 0));
  EXPECT_TRUE(AreUnitsEqual(*target, *Composite({{"a", Array(1, 2)}, {"b", 3}})));

  // A host lends the target here only until the next call on its array, which reading the source makes.
  SKIP_UNLESS_TREES_IN_MEMORY();
  const UnitPtr source = Array(Array(1), 2);
  // Now the target, [1], lies inside the source [[1], 2]. It receives the elements as they were
  // before the change, which gives [[[1], 2], 2] and no endless nesting.
  Assign(*GetArrayElement(*source, 0), *source);
  EXPECT_TRUE(AreUnitsEqual(*source, *Array(Array(Array(1), 2), 2)));
}

} // namespace
} // namespace Por::Util
