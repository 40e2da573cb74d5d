/*
 * Builds small unit trees and runs the recursive operations over them: walking, exploring,
 * printing, copying, deleting, searching and comparing. Most expectations compare printed text,
 * either the call string of a RecordingWalker or the output of Shown, so a change in the printer's
 * format also shows up in tests of other operations. The last test feeds one list of recursions
 * with trees around MaxNesting to check that they share the same depth limit.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "enterprise/common/por/access/trait_paths.h"
#include "enterprise/common/por/builder/unit_builder_handle.h"
#include "enterprise/common/por/error_codes.h"
#include "enterprise/common/por/pattern/matching_pattern_finalizer.h"
#include "enterprise/common/por/pattern/unit_match.h"
#include "enterprise/common/por/util/assign.h"
#include "enterprise/common/por/util/compare.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/util/value_access.h"
#include "enterprise/common/por/walk/tree_utils.h"
#include "enterprise/common/por/walk/unit_walker.h"
#include "tests/support/errors.h"
#include "tests/support/recording_walker.h"
#include "tests/support/unit_texts.h"

namespace Por {
namespace {

using namespace Testing;

TEST(UnitWalker, GuideDecidesOrderAndDepth) {
  struct ShallowGuide final : Util::TraitValueGuide {
    void Guide(Util::TraitValueCrossroad& crossroad) override {
      // The order of these two calls is the order of the walk. Passing false names the value
      // without entering it, so neither p nor the array's elements appear in the second expected
      // text.
      crossroad.WalkTraits();
      crossroad.WalkValue(false);
    }
  } shallow;
  Util::WalkValueFirstGuide valueFirst;
  const UnitPtr unit = WithTrait(Composite({{"p", WithTrait(1u, "t")}}), "Is", WithTrait(Array(u"s", true), "u"));

  RecordingWalker walker;
  Util::WalkUnit(*unit, valueFirst, walker);
  // The exchange empties the record, so the second walk is compared on its own.
  EXPECT_EQ(std::exchange(walker.calls, {}), "Composite.p(DWord^t(Nil))^Is(Array(String)(Boolean)^u(Nil))");
  Util::WalkUnit(*unit, shallow, walker);
  EXPECT_EQ(walker.calls, "^Is(^u(Nil)Array)Composite");
}

TEST(UnitExplorer, SearchCountsEachArrayAnewAndStopsAtItsFind) {
  struct Search final : View::BaseUnitExplorer {
    bool Examine(const View::Unit& unit) override { return Util::GetValueOr<bool>(unit, false); }
    bool VisitElement(unsigned index, const View::Unit& element) override {
      // The index is noted before the base class descends, so an outer index precedes the inner
      // ones. For a, the outer 0 is followed by 0, 1, 2 from the inner array and then by the outer
      // 1, whose true ends the search: "00121". Neither 4 nor b is visited.
      indexes += std::to_string(index);
      return BaseUnitExplorer::VisitElement(index, element);
    }
    std::string indexes;
  } search;
  EXPECT_TRUE(search.Process(*Composite({{"a", Array(Array(1, 2, 3), true, 4)}, {"b", Array(5)}})));
  EXPECT_EQ(search.indexes, "00121");
  // The same object is used again: an earlier find must not leak into the next result.
  EXPECT_FALSE(search.Process(*Array(1)));
}

TEST(UnitExplorer, ChangeMayEndAnArrayButNotAComposite) {
  // Overriding one Process would hide the base class's other overloads, hence the using
  // declaration.
  struct Zeroing final : Modification::BaseUnitExplorer {
    using Modification::BaseUnitExplorer::Process;
    bool Process(Modification::Unit& unit) override {
      // Anything but an sdword goes to the base class, which descends into arrays and composites;
      // the number itself is handled below.
      if (Util::GetValueTypeIndex(unit) != Kind::SDWord)
        return Modification::BaseUnitExplorer::Process(unit);
      Util::SetValue(unit, 0);
      // True ends the array that holds the number, so Array(2, 3) becomes (0, 3). A composite goes
      // on regardless, which is why c is still zeroed after a.
      return true;
    }
  } zeroing;
  const UnitPtr unit = Composite({{"a", 1}, {"b", Array(2, 3)}, {"c", 4}});
  zeroing.Process(*unit);
  EXPECT_EQ(Shown(unit), Shown(Composite({{"a", 0}, {"b", Array(0, 3)}, {"c", 0}})));
}

TEST(UnitPrinter, PrintsTraitsBeforeContents) {
  EXPECT_EQ(Shown(WithTrait(Composite({{"Count", 5u}, {"Ids", Array(uint64_t{7})}}), "Is", u"Log")),
            " Root (Composite)\n"
            "   [Is (Common::String) = Log]\n"
            "   Count (j) = 5\n"
            "   Ids (Array)\n"
            "     0 (y) = 7\n");
  // Inside a trait's brackets the line breaks are dropped but the indentation stays, which
  // explains the runs of blanks.
  EXPECT_EQ(Shown(WithTrait(Nil(), "t", Composite({{"a", WithTrait(1, "u")}}))),
            " Root (NIL)\n"
            "   [t (Composite)     a (i) = 1       [u (NIL)]   ]\n");
}

TEST(UnitPrinter, PrintsEveryKindWhateverTheStreamsFlags) {
  const std::pair<UnitPtr, std::string> cases[] = {
      {Value(true), "(b) = 1"},
      {Value(uint8_t{255}), "(h) = 255"},
      {Value(int8_t{-1}), "(a) = -1"},
      {Value(uint16_t{65535}), "(t) = 65535"},
      {Value(int16_t{-2}), "(s) = -2"},
      {Value(UINT64_MAX), "(y) = 18446744073709551615"},
      {Value(INT64_MIN), "(x) = -9223372036854775808"},
      {Value(0.1), "(d) = 0.1"},
      {Value(1.0 / 3), "(d) = 0.3333333333333333"},
      {Value(1e20), "(d) = 1e+20"},
      {Value(Blob(17)), "(Blob) Size = 17"},
      {Value(Common::Guid{0xAB}), "(Common::Guid) = 000000AB-0000-0000-0000-000000000000"},
      {Value(std::u16string(u"é\0b", 3)), "(Common::String) = é"},
      {Value(Common::Error()), "(Common::Error) Code = 0 LineTag = 0"},
      {Array(Nil(), Nil()), "(Array)  0 (NIL)  1 (NIL)"},
  };
  // The stream arrives set to hex and boolalpha, yet 255 must not print as ff nor true as a word.
  // The string case holds an embedded null character, and its text ends there.
  for (const auto& [unit, text] : cases) {
    std::ostringstream out;
    Util::PrintUnit(*unit, "", out << std::hex << std::boolalpha, false);
    EXPECT_EQ(out.str(), "Root " + text);
  }
}

TEST(UnitPrinter, IndentsEachCauseOfAnError) {
  // The line tag prints in hexadecimal (0xAB as ab) while the code stays decimal (16). Each cause
  // is indented two blanks further, an empty message is left out, and traits follow the last
  // cause.
  const Common::Error error =
      Common::Error(16, u"Outer", LineTag{0xAB}).SetCause(Common::Error(2, LineTag{1}).SetCause(SomeError(3)));
  EXPECT_EQ(Shown(WithTrait(error, "t")), " Root (Common::Error) Code = 16 LineTag = ab Message = Outer\n"
                                          "   (SubError) Code = 2 LineTag = 1\n"
                                          "     (SubError) Code = 3 LineTag = 0 Message = Injected failure\n"
                                          "   [t (NIL)]\n");

  // Causes are a chain, not nesting: the depth limit has no say in how many are shown.
  Common::Error chain = SomeError(1);
  for (int i = 0; i < 300; ++i)
    chain = SomeError(2).SetCause(chain);
  const std::string text = Shown(Value(chain));
  // The innermost error and 300 wrappers give 301 lines. The first is indented by one blank and
  // each cause by two more, so the last has 1 + 2 * 300 = 601.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 301);
  EXPECT_THAT(text, testing::EndsWith('\n' + std::string(601, ' ') +
                                      "(SubError) Code = 1 LineTag = 0 Message = Injected failure\n"));
}

TEST(TreeUtils, CopyLeavesOutMarkedPropertiesWhateverTheirNames) {
  // The mark sits on the composite and on its inner property as well, so a copy that goes through
  // the mark filter differs from one that does not.
  const auto marked = [] { return WithTrait(Composite({{"inner", WithTrait(1, "Nil")}}), "Nil"); };
  const auto copy = [](const UnitPtr& unit) {
    return Util::CopyWithoutMarkedProperties(*unit, "Nil", GetDefaultUnitFactory());
  };
  // Only properties that carry the mark themselves are left out. The root keeps its own mark, and
  // a.b stays because the mark is on the value of its trait t, which is copied whole. Inside the
  // list, x goes and an empty composite remains in its place.
  EXPECT_EQ(
      Shown(copy(WithTrait(Composite({{"", marked()},
                                      {"a&d;b", marked()},
                                      {"a.b", WithTrait(2, "t", marked())},
                                      {"list", Array(3, Composite({{"x", marked()}}))}}),
                           "Nil"))),
      Shown(WithTrait(Composite({{"a.b", WithTrait(2, "t", marked())}, {"list", Array(3, Composite())}}), "Nil")));
  // A marked array element is not a property that can be left out, so the copy is refused with an
  // error.
  EXPECT_EQ(Thrown([&] { copy(Array(marked())); }).Code(), Errors::TypeMismatch);
}

TEST(TreeUtils, DeletesAPropertyByPath) {
  const UnitPtr unit = Composite({{"a", Array(Composite({{"x.y", 1}, {"z", 2}}))}});
  // The path is taken by value because the deletion shortens it to the parent's path, which the
  // caller gets back.
  const auto remove = [&](std::u16string path) {
    Util::DeletePropertyAtPath(*unit, path);
    return path;
  };
  // In a path, &d; stands for a dot inside a name, so this reaches the property x.y and not a y
  // below x.
  EXPECT_EQ(remove(u".a.0.x&d;y"), u".a.0");
  // A path whose parent does not exist is ignored, whereas one that ends at an array element, as
  // the next does, throws.
  remove(u".missing.z");
  EXPECT_EQ(Thrown([&] { remove(u".a.0"); }).Code(), Errors::TypeMismatch);
  EXPECT_EQ(Shown(unit), Shown(Composite({{"a", Array(Composite({{"z", 2}}))}})));
}

TEST(TreeUtils, EachSearchEntersWhatItShould) {
  // The trait t occurs three times: on the root, on b and on d, which lies inside an array. The
  // traits deep and listed tell apart a search that reaches nested composites from one that also
  // looks at array elements.
  const UnitPtr unit =
      WithTrait(Composite({{"a", Composite({{"b", WithTrait(WithTrait(1, "deep"), "t")}})},
                           {"c", Array(WithTrait(Composite({{"d", WithTrait(2, "t", 5)}}), "listed"))}}),
                "t");
  EXPECT_TRUE(Util::HasTraitAnywhere("deep").Process(*unit));
  // This search does not report a trait on an array element, while the search by value below does
  // find t = 5 within the array.
  EXPECT_FALSE(Util::HasTraitAnywhere("listed").Process(*unit));
  EXPECT_TRUE(Util::HasTraitWithValueAnywhere("t", *Value(5)).Process(*unit));
  EXPECT_FALSE(Util::HasTraitWithValueAnywhere("t", *Value(6)).Process(*unit));

  Util::PropertyCounter counter;
  unit->Accept(counter);
  EXPECT_EQ(counter.Count(), 3u);

  Util::TraitRemover remover("t");
  remover.Process(*unit);
  // All three occurrences are removed, including the one below the array.
  EXPECT_EQ(remover.Count(), 3u);
  EXPECT_EQ(Shown(unit).find("[t "), std::string::npos);
}

TEST(TreeUtils, SummarizeTheItemsOfOneUnit) {
  UnitPtr unit = WithTrait(WithTrait(Composite({{"only", 1}}), "a", u"one"), "b", 2u);
  Util::HasSingleCheck properties;
  Util::HasSingleCheck traits;
  Util::TraitsComposition composition;
  Util::TraitsCollection collection(GetDefaultUnitFactory());
  unit->Accept(properties);
  unit->traits().ForEach(traits);
  unit->traits().ForEach(composition);
  unit->traits().ForEach(collection);
  // The unit is destroyed before the results are read, so the collectors must hold their own
  // copies and not point into it.
  unit.reset();

  EXPECT_TRUE(properties.IsSingle());
  EXPECT_FALSE(traits.IsSingle());
  // A trait with a string value contributes that string, and one with another value contributes
  // its name: a = "one" and b = 2 give one+b.
  EXPECT_EQ(composition.Text(), u"one+b");
  ASSERT_EQ(collection.Entries().size(), 2u);
  EXPECT_STREQ(collection.Entries()[1].name.Text(), "b");
  EXPECT_EQ(Shown(collection.Entries()[1].unit.get()), Shown(Value(2u)));
}

TEST(Nesting, TooDeepATreeIsRefusedAndTheNextIsServed) {
  // Wraps the number 1 in depth composites; a depth of 0 returns the bare number.
  const auto nested = [](unsigned depth) {
    UnitPtr unit = Value(1);
    while (depth-- > 0)
      unit = Composite({{"p", std::move(unit)}});
    return unit;
  };
  Construction::UnitFactory& factory = GetDefaultUnitFactory();
  std::vector<std::u16string> paths;
  // Each entry runs one recursive operation on the given tree. Where a second, deeper tree is
  // compared with an accepted one, the comparison ends at the first difference and so stays within
  // the limit.
  const std::function<void(Construction::Unit&)> recursions[] = {
      [&](auto& unit) { Util::MakeUnitBuilder(factory).Unit(unit); },
      [&](auto& unit) { View::BaseUnitExplorer().Process(unit); },
      [&](auto& unit) { Util::TraitRemover("t").Process(unit); },
      [&](auto& unit) { Util::HasTraitAnywhere("t").Process(unit); },
      [&](auto& unit) { Util::CopyWithoutMarkedProperties(unit, "t", factory); },
      [&](auto& unit) { EnumerateTraitPaths(unit, "t", paths, true); },
      [&](auto& unit) { Util::CopyUnit(unit, factory); },
      [&](auto& unit) { Util::CompareUnits(unit, *nested(MaxNesting + 1)); },
      [&](auto& unit) { Util::AreUnitsEqual(unit, *nested(MaxNesting + 1)); },
      [&](auto& unit) { Util::EnsureUnitsCanBeAssigned(unit, unit); },
      [&](auto& unit) { Util::AssignUnit(unit, unit, factory); },
      [&](auto& unit) { MatchUnit(unit, unit); },
      [&](auto& unit) { MatchingPatternFinalizer(factory).Process(unit); },
  };
  const UnitPtr tooDeep = nested(MaxNesting + 1);
  for (const auto& recursion : recursions) {
    SCOPED_TRACE(&recursion - recursions);
    // The refused tree comes first on purpose: if the throw left a depth count raised, the
    // accepted tree after it would fail too. A code of 0 means that nothing was thrown.
    EXPECT_EQ(Thrown([&] { recursion(*tooDeep); }).Code(), Errors::NestedTooDeeply);
    EXPECT_EQ(Thrown([&] { recursion(*nested(MaxNesting - 1)); }).Code(), 0u);
  }
  // Printing does not throw at the limit but cuts the tree off with three dots.
  EXPECT_TRUE(Shown(tooDeep).ends_with(" p ...\n"));
}

} // namespace
} // namespace Por
