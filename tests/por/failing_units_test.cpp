/*
 * Runs a table of algorithms over lent units while FailEachLendingCall makes calls into them fail,
 * and checks that the errors thrown carry the code of the injected fault. Sample builds the one
 * tree they all work on, and each table entry is a function of a unit and its equal twin, of which
 * many use only the first. An algorithm is covered simply by having an entry here, as the loop at
 * the end treats them alike.
 */
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <sstream>

#include "enterprise/common/por/access/const_data_accessor.h"
#include "enterprise/common/por/access/map_element_finder.h"
#include "enterprise/common/por/access/trait_paths.h"
#include "enterprise/common/por/access/trait_sieve.h"
#include "enterprise/common/por/access/unit_path.h"
#include "enterprise/common/por/builder/unit_builder_handle.h"
#include "enterprise/common/por/pattern/unit_match.h"
#include "enterprise/common/por/util/assign.h"
#include "enterprise/common/por/util/compare.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/walk/tree_utils.h"
#include "enterprise/common/por/walk/unit_printer.h"
#include "tests/support/errors.h"
#include "tests/support/recording_walker.h"
#include "tests/support/units.h"

namespace Por {
namespace {

using namespace Testing;
using testing::Contains;

UnitPtr Sample() {
  // The tree has something for each algorithm to find: the path a.1^t^u, an element in a whose
  // "first" is "k" for the map lookup, c.d for the data accessor, and the trait "Is" for the
  // sieve. Renaming or removing a part could leave an entry with little to do.
  return Lent(WithTrait(
      Composite({{"a", Array(1, WithTrait(2u, "t", WithTrait(3, "u")), Composite({{"first", u"k"}, {"second", 4}}))},
                 {"b", u"text"},
                 {"c", Composite({{"d", WithTrait(1.5, "t")}})}}),
      "Is", u"x"));
}

// A host's unit, or the host's factory, may fail in any operation: every algorithm that takes a unit from outside
// passes the error on, whichever operation it was, and leaves nothing behind.
TEST(FailingUnits, EveryAlgorithmPassesOnAFailureOfAnyOperation) {
  using Algorithm = std::function<void(Construction::Unit & unit, const View::Unit& twin)>;
  Construction::UnitFactory& memory = GetDefaultUnitFactory();
  Construction::UnitFactory& lending = LendingUnitFactory();
  const struct {
    const char* name;
    Algorithm run;
  } algorithms[] = {
      {"equality", [](auto& unit, auto& twin) { Util::AreUnitsEqual(unit, twin); }},
      {"ordering", [](auto& unit, auto& twin) { Util::CompareUnits(unit, twin); }},
      {"copy", [&](auto& unit, auto&) { Util::CopyUnit(unit, memory); }},
      {"copy into lending units", [&](auto& unit, auto&) { Util::CopyUnit(unit, lending); }},
      {"assignment", [&](auto& unit, auto& twin) { Util::AssignUnit(unit, twin, lending); }},
      {"builder replay", [&](auto& unit, auto&) { Util::MakeUnitBuilder(memory).Unit(unit).End().Result(); }},
      {"builder replay into lending units",
       [&](auto& unit, auto&) { Util::MakeUnitBuilder(lending).Unit(std::as_const(unit)).End().Result(); }},
      {"walker",
       [](auto& unit, auto&) {
         // Guide and walker are created inside the function, so that each run starts with fresh
         // ones.
         Util::WalkValueFirstGuide guide;
         RecordingWalker walker;
         Util::WalkUnit(unit, guide, walker);
       }},
      {"explorer", [](auto& unit, auto&) { Util::HasTraitWithValueAnywhere("u", *Value(4)).Process(unit); }},
      {"changing explorer", [](auto& unit, auto&) { Util::TraitRemover("t").Process(unit); }},
      {"printer", [](auto& unit, auto&) { Util::UnitToString(unit); }},
      {"path", [](auto& unit, auto&) { ResolvePath(u"a.1^t^u", &unit); }},
      {"trait paths",
       [](auto& unit, auto&) {
         std::vector<std::u16string> paths;
         EnumerateTraitPaths(unit, "u", paths, true);
       }},
      {"data accessor", [](auto& unit, auto&) { ConstDataAccessor(&unit).Get("c").Get("d").GetUnit(); }},
      {"map", [](auto& unit, auto&) { FindMapElement(FindMapElement(&unit, "a"), "k"); }},
      {"trait sieve", [&](auto& unit, auto&) { Util::CopyUnit(View::ExcludeTraitUnit(unit, "Is"), memory); }},
      {"property replacement",
       [&](auto& unit, auto& twin) {
         // The deleter does nothing because twin stays owned by the UnitPtr in the loop below. An
         // ordinary shared_ptr would destroy the unit a second time.
         Util::ReplaceProperty(std::shared_ptr<const View::Unit>(&twin, [](auto*) {}), unit, "c", lending);
       }},
      {"pattern matching",
       [](auto& unit, auto&) {
         // The pattern is lent as well, so the matcher deals with lent units on both sides. It
         // fits the sample: b exists, and d is 1.5, which is above 1.0.
         MatchUnit(unit, *Lent(Composite({{"b", WithTrait(Nil(), "AnyValue")},
                                          {"c", Composite({{"d", WithTrait(1.5, "Greater", 1.0)}})}})));
       }},
      {"copy without marked properties",
       [&](auto& unit, auto&) { Util::CopyWithoutMarkedProperties(unit, "u", lending); }},
  };
  for (const auto& algorithm : algorithms) {
    // Both pointers live outside the two lambdas, since one fills them and the other uses them.
    UnitPtr unit;
    UnitPtr twin;
    const std::vector<Common::Error> thrown = FailEachLendingCall(
        [&] {
          // Building belongs to the preparation step, apart from the algorithm under test. Fresh
          // units matter because entries such as assignment and the trait remover change what they
          // are given.
          unit = Sample();
          twin = Sample();
        },
        [&] { algorithm.run(*unit, *twin); });
    // Without this check, an algorithm that made no lending call would pass, as the loop below
    // would have nothing to look at.
    EXPECT_GT(thrown.size(), 5u) << algorithm.name;
    // The reference points into the vector, which is what lets the message compute the number of
    // the failed call, counted from 1. With a copy, that subtraction would be meaningless.
    // Contains accepts the fault anywhere among the codes, so an algorithm may wrap it in an error
    // of its own.
    for (const Common::Error& error : thrown)
      EXPECT_THAT(CodesOf(error), Contains(CodeOfLendingFault))
          << algorithm.name << ", call " << &error - &thrown[0] + 1;
  }
}

} // namespace
} // namespace Por
