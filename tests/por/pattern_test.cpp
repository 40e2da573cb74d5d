/*
 * Checks how a unit is matched against a pattern, which is itself a unit whose traits act as
 * conditions. The first test covers patterns by their values and properties, and later ones go
 * through Meets, which builds a pattern of the source's own kind with a single condition. The rest
 * covers deep trees, conditions that can't be evaluated, and the finalizer that turns plain values
 * into conditions.
 */
#include <gtest/gtest.h>

#include "enterprise/common/por/error_codes.h"
#include "enterprise/common/por/pattern/matching_pattern_finalizer.h"
#include "enterprise/common/por/pattern/unit_match.h"
#include "enterprise/common/por/util/copy.h"
#include "tests/support/errors.h"
#include "tests/support/unit_texts.h"

namespace Por {
namespace {

using namespace Testing;

UnitPtr Range(int32_t from, int32_t to) { return Composite({{"From", from}, {"To", to}}); }

TEST(MatchUnit, PatternWithoutConditionsAsksForItsValuesAndProperties) {
  const auto matches = [](auto&& source, auto&& pattern) {
    return MatchUnit(*Value(std::forward<decltype(source)>(source)), *Value(std::forward<decltype(pattern)>(pattern)));
  };
  EXPECT_TRUE(matches(Composite(), Nil()));
  // Nil accepts everything only as long as it has no condition; with one, its kind has to fit the
  // source.
  EXPECT_FALSE(matches(1, WithTrait(Nil(), "AnyValue")));
  EXPECT_TRUE(matches(WithTrait(5, "t"), 5));
  EXPECT_FALSE(matches(6, 5));
  EXPECT_FALSE(matches(5u, 5));
  // Properties that the pattern doesn't mention are ignored in the source, but those it names must
  // exist, even where the pattern holds nil.
  EXPECT_TRUE(matches(Composite({{"a", 1}, {"b", 2}}), Composite({{"a", 1}})));
  EXPECT_FALSE(matches(Composite({{"a", 1}, {"b", 2}}), Composite({{"a", 0}, {"b", 2}})));
  EXPECT_FALSE(matches(Composite({{"b", 2}}), Composite({{"a", Nil()}})));
  EXPECT_FALSE(matches(Composite({{"a", 1}}), WithTrait(Composite({{"a", 2}}), "AnyValue")));
  // Conditions are joined by and, and they replace the comparison with the pattern's own value: 5
  // passes because 4 < 5 < 6, although the pattern holds 0.
  EXPECT_TRUE(matches(5, WithTrait(WithTrait(0, "Greater", 4), "Less", 6)));
  EXPECT_FALSE(matches(4, WithTrait(WithTrait(0, "Greater", 4), "Less", 6)));
}

// Matches the source against a pattern of its own kind that has this one condition.
bool Meets(const View::Unit& source, const NamedUnit& condition) {
  UnitPtr pattern = Util::CopyUnit(source, GetDefaultUnitFactory());
  // Traits copied from the source would count as further conditions, and t would be an unknown
  // one. The condition's own name goes too, so that a source with Is Y isn't matched against its
  // own trait. Only the outermost unit is stripped, not its elements.
  for (const Name& name : {Name("t"), Name("Searchable"), condition.name})
    Util::RemoveTrait(*pattern, name);
  return MatchUnit(
      source, *WithTrait(std::move(pattern), condition.name, Util::CopyUnit(*condition.unit, GetDefaultUnitFactory())));
}

TEST(MatchUnit, EachOperatorTellsTwoSourcesApart) {
  // A null refused means that the condition accepts whatever it is given, as an Or without
  // alternatives does. Between includes both ends. In and IncludedInArray compare traits as well,
  // while their Value forms ignore them. For Greater, a 5 with a trait ranks above a plain 5, but
  // a unit of another kind is refused.
  const struct {
    NamedUnit condition;
    UnitPtr accepted;
    UnitPtr refused;
  } cases[] = {
      {{"AnyValue", Nil()}, Value(1), nullptr},
      {{"EqualValue", 5}, WithTrait(5, "t"), Value(6)},
      {{"Greater", 5}, Value(6), Value(5)},
      {{"Greater", 5}, WithTrait(5, "t"), Value(u"another kind")},
      {{"GreaterEqual", 5}, Value(5), Value(4)},
      {{"Less", 5}, Value(4), Value(5)},
      {{"LessEqual", 5}, Value(5), Value(6)},
      {{"Between", Range(1, 10)}, Value(1), Value(0)},
      {{"Between", Range(1, 10)}, Value(10), Value(11)},
      {{"In", Array(1, 2)}, Value(2), WithTrait(2, "t")},
      {{"ValueIn", Array(1, 2)}, WithTrait(2, "t"), Value(3)},
      {{"IncludedInArray", 2}, Array(1, 2), Array(WithTrait(2, "t"))},
      {{"ValueIncludedInArray", 2}, Array(WithTrait(2, "t")), Value(2)},
      {{"Is", u"X"}, WithTrait(Composite(), "Is", u"X"), WithTrait(Composite(), "Is", u"Y")},
      {{"PrimaryKey", Nil()}, WithTrait(1, "PrimaryKey"), Value(1)},
      {{"ForeignKey", 2}, WithTrait(1, "ForeignKey", 2), WithTrait(1, "ForeignKey", 3)},
      {{"Source", 2}, WithTrait(1, "Source", 2), WithTrait(1, "Source", 3)},
      {{"Source", WithTrait(2, "AnyValue")}, WithTrait(1, "Source", 3), Value(1)},
      {{"Not", WithTrait(0, "Less", 5)}, Value(5), Value(4)},
      {{"Or", Array(1, WithTrait(0, "Greater", 5))}, Value(6), Value(2)},
      {{"Or", Array()}, Value(1), nullptr},
      {{"Or", 2}, Value(1), nullptr},
      {{"Like", u"a_c%"}, Value(u"abcd"), Value(u"ac")},
      {{"Like", u"al%"}, WithTrait(Array(3, u"alpha", u"beta"), "Searchable"), Array(u"alpha")},
      {{"DirectRelative", u"/a"}, Value(u"/ab"), Value(u"/")},
      {{"DirectRelative", u""}, Value(u"a"), Value(1)},
      {{"HasIntersection", Array(1, 2)}, Array(3, WithTrait(2, "t"), 4), Array(3)},
  };
  for (const auto& test : cases) {
    // Names the row on failure. In a Like pattern _ stands for exactly one character and % for the
    // rest, so a_c% takes abcd but not ac. An array is searched by its elements only if it is
    // marked Searchable.
    SCOPED_TRACE(test.condition.name.Text() + Shown(test.condition.unit));
    EXPECT_TRUE(Meets(*test.accepted, test.condition));
    EXPECT_FALSE(test.refused && Meets(*test.refused, test.condition));
  }
}

TEST(MatchUnit, LongChainsOfTraitsDoNotHang) {
  // Each of the 100 levels has two traits of the same name, one of which holds the level below. A
  // comparison that went down twice per level would need about 2^100 steps. The array around it
  // keeps Meets from stripping the outermost traits and with them the whole chain.
  const auto chain = [](int32_t last) {
    UnitPtr unit = Value(last);
    for (int level = 0; level < 100; ++level)
      unit = WithTrait(WithTrait(1, "t"), "t", std::move(unit));
    return Array(std::move(unit));
  };
  EXPECT_TRUE(Meets(*chain(1), {"EqualValue", chain(1)}));
  // The chains differ only in the innermost value, so the order can't be decided before the bottom
  // is reached.
  EXPECT_TRUE(Meets(*chain(1), {"Less", chain(2)}));
}

TEST(MatchUnit, UnfitConditionThrows) {
  // Six of the rows share the code InvalidPattern, so the line in the error's tag tells which
  // check raised it. When such a check reports another line, its row here has to follow.
  const struct {
    UnitPtr source;
    NamedUnit condition;
    uint32_t code;
    uint32_t line;
  } cases[] = {
      {Value(1), {"Unknown", 1}, Errors::InvalidPattern, 312},
      {Value(1), {"Between", Composite({{"From", 1}, {"To", u"x"}})}, Errors::InvalidPattern, 60},
      {Value(1), {"Between", Composite({{"From", 1}})}, Errors::InvalidAccessor, 125},
      {Value(1), {"Like", 1}, Errors::InvalidPattern, 144},
      {Value(1), {"DirectRelative", 1}, Errors::InvalidPattern, 201},
      {Value(1), {"HasIntersection", Array()}, Errors::InvalidPattern, 264},
      {Array(), {"HasIntersection", 1}, Errors::InvalidPattern, 267},
  };
  for (const auto& test : cases) {
    const Common::Error error = Thrown([&] { Meets(*test.source, test.condition); });
    EXPECT_EQ(std::pair(error.Code(), error.Tag().line), std::pair(test.code, test.line));
  }
}

TEST(MatchingPatternFinalizer, TagsEveryStoredValue) {
  const UnitPtr unit = Composite({{"a", 1u}, {"b", Nil()}, {"c", Array(true, u"x")}});
  // Works on the unit in place. Each stored value gets a copy of itself as its condition, inside
  // arrays too, while nil, the array and the composite get none; nil thus goes on accepting
  // everything.
  MatchingPatternFinalizer(GetDefaultUnitFactory()).Process(*unit);
  EXPECT_EQ(Shown(unit),
            Shown(Composite({{"a", WithTrait(1u, "EqualValue", 1u)},
                             {"b", Nil()},
                             {"c", Array(WithTrait(true, "EqualValue", true), WithTrait(u"x", "EqualValue", u"x"))}})));
}

} // namespace
} // namespace Por
