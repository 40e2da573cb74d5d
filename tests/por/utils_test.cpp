/*
 * Checks the helper functions for traits, properties, arrays and copies of units. Two distinctions
 * run through the tests: whether a comparison counts the traits of a value or only its kind and
 * value, and whether a unit of the wrong kind raises an error or gets a neutral answer. The copy
 * tests replace the factory to watch the order in which parts are made and to feed in units of the
 * wrong kind.
 */
#include "enterprise/common/por/util/utils.h"

#include <gmock/gmock.h>

#include "enterprise/common/por/memory/in_memory_unit_factory.h"
#include "enterprise/common/por/util/copy.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/util/value_access.h"
#include "enterprise/common/por/walk/tree_utils.h"
#include "tests/support/errors.h"
#include "tests/support/units.h"

namespace Por::Util {
namespace {

using namespace Testing;

TEST(TraitUtilities, FindTraitsByNameAndByValueAlone) {
  const UnitPtr unit = WithTrait(WithTrait(Array(), "Is", WithTrait(u"Log", "own")), "Searchable");
  // The value of the trait has a trait of its own, which doesn't count: Log is found all the same.
  EXPECT_TRUE(HasTraitWithValue(*unit, "Is", u"Log"));
  EXPECT_FALSE(HasTraitWithValue(*unit, "Is", u"Other") || HasTraitWithValue(*unit, "Searchable", u"Log"));
  EXPECT_TRUE(IsSearchable(*unit));
  // The mark alone is not enough; on a string it has no effect.
  EXPECT_FALSE(IsSearchable(*WithTrait(u"text", "Searchable")));

  // The result is the number of traits removed.
  EXPECT_EQ(RemoveTrait(*unit, "Searchable"), 1u);
  EXPECT_FALSE(IsSearchable(*unit));
}

TEST(TraitUtilities, UniqueTraitMustExistExactlyOnce) {
  const UnitPtr unit = WithTrait(WithTrait(WithTrait(Nil(), "Is", 1), "Is", 2), "One", 3);
  EXPECT_EQ(GetValue<int>(GetUniqueTraitByName(*unit, "One")), 3);

  // Two traits and none are both errors, with a code and a message each, so a caller can tell them
  // apart.
  const Common::Error twice = Thrown([&] { GetUniqueTraitByName(*unit, "Is"); });
  EXPECT_EQ(twice.Code(), 0xFA001Cu);
  EXPECT_EQ(twice.Message(), u"There is more than one trait 'Is'.");
  const Common::Error never = Thrown([&] { GetUniqueTraitByName(*unit, "None"); });
  EXPECT_EQ(never.Code(), 0xFA001Du);
  EXPECT_EQ(never.Message(), u"The trait 'None' was not found.");
}

TEST(TraitUtilities, ApplyingSkipsValuesThatTheTargetHas) {
  const UnitPtr target = WithTrait(WithTrait(Nil(), "a", 1), "b", 3);
  // The trait a is skipped because 1 equals the target's value once its own trait is ignored. The
  // trait b is added, since only the pair of name and value counts, and 2 stands beside the 3.
  ApplyTraits(*WithTrait(WithTrait(0, "a", WithTrait(1, "own")), "b", 2), *target, GetDefaultUnitFactory());
  EXPECT_TRUE(AreUnitsEqual(*target, *WithTrait(WithTrait(WithTrait(Nil(), "a", 1), "b", 2), "b", 3)));
}

TEST(PropertyUtilities, MissingNameAndWrongKindAreToldApart) {
  const UnitPtr unit = Composite({{"a", 1}, {"b", 2}});
  DeleteProperty(*unit, "b");
  // A missing property gives null here but an error in GetRequiredProperty. A unit that is no
  // composite raises another code, whichever of the three functions below is asked.
  EXPECT_EQ(GetProperty(*unit, "b"), nullptr);
  const Common::Error missing = Thrown([&] { GetRequiredProperty(*unit, "b"); });
  EXPECT_EQ(missing.Code(), 0xFA000Du);
  EXPECT_EQ(missing.Message(), u"The property 'b' was not found.");

  const UnitPtr array = Array(1);
  EXPECT_EQ(Thrown([&] { GetRequiredProperty(*array, "a"); }).Code(), 0xFA000Au);
  EXPECT_EQ(Thrown([&] { AddProperty(*array, "a", Nil(), GetDefaultUnitFactory()); }).Code(), 0xFA000Au);
  EXPECT_EQ(Thrown([&] { DeleteProperty(*array, "a"); }).Code(), 0xFA000Au);

  int count = 0;
  auto counter = MakeProcessor<const View::Property>([&](const View::Property&) { ++count; });
  // Enumerating is lenient where the calls above throw: an array simply has no properties. The
  // count of 1 comes from a, as b was deleted at the start.
  EnumerateProperties(*array, counter);
  EnumerateProperties(*unit, counter);
  EXPECT_EQ(count, 1);
}

TEST(ArrayHelpers, ReachAndSearchElements) {
  const UnitPtr array = Array(1, WithTrait(7, "x"));
  EXPECT_EQ(GetArraySize(*array), 2u);
  // ArrayContains asks for equal traits too, so the plain 7 is not found below, while
  // ArrayContainsValue finds it. Both ask for the same kind: 7u is not 7.
  EXPECT_TRUE(ArrayContains(*array, *WithTrait(7, "x")) && ArrayContainsValue(*array, *Value(7)));
  EXPECT_FALSE(ArrayContains(*array, *Value(7)) || ArrayContainsValue(*array, *Value(7u)));
  EXPECT_EQ(GetValue<int>(*GetArrayElement(std::as_const(*array), 1)), 7);
  // The array has two elements, so 2 is the first index past the end.
  EXPECT_EQ(Thrown([&] { GetArrayElement(*array, 2); }).Code(), 0xFA000Fu);
}

TEST(ArrayHelpers, AnswerNeutrallyForOtherKinds) {
  const UnitPtr number = Value(7);
  // On a unit that is no array this does nothing. The lookups answer 0, null and false, even where
  // the number is searched for in itself, and none of them throws.
  AppendArrayElement(*number, Value(7));
  EXPECT_EQ(GetArraySize(*number), 0u);
  EXPECT_EQ(GetArrayElement(*number, 0), nullptr);
  EXPECT_FALSE(ArrayContains(*number, *number) || ArrayContainsValue(*number, *number));
}

TEST(Copy, EverythingComesFromTheGivenFactoryValueFirst) {
  // Notes each name when its trait or property is made. The unit passed in is finished by then, so
  // the text shows the order in which the copy builds the tree.
  struct RecordingFactory : Construction::InMemoryUnitFactory {
    Construction::TraitPtr CreateTrait(const Name& name, UnitPtr&& unit) override {
      made += name.Text();
      return InMemoryUnitFactory::CreateTrait(name, std::move(unit));
    }
    Construction::PropertyPtr CreateProperty(const Name& name, UnitPtr&& unit) override {
      made += name.Text();
      return InMemoryUnitFactory::CreateProperty(name, std::move(unit));
    }
    std::string made;
  } factory;
  CopyUnit(*WithTrait(Composite({{"b", Array(WithTrait(1, "a"))}, {"c", 2}}), "e", WithTrait(3, "d")), factory);
  // The trait a is made inside the array before the property b that holds it, then c. The
  // composite's own trait comes last, its value's trait d before e.
  EXPECT_EQ(factory.made, "abcde");
}

TEST(Copy, FactoryThatMakesTheWrongKindIsAnError) {
  struct WrongFactory : Construction::InMemoryUnitFactory {
    // Nil instead of a container must be noticed by the copy, which can't put elements or
    // properties into it.
    UnitPtr CreateArray() override { return CreateNil(); }
    UnitPtr CreateComposite() override { return CreateNil(); }
  } factory;
  EXPECT_EQ(Thrown([&] { CopyUnit(*Composite({{"a", 1}, {"b", Array()}}), factory); }).Code(), 0xFA000Au);

  // Also when there is nothing to put into the new unit.
  const UnitPtr empties[] = {Array(), Composite()};
  // Without elements or properties nothing would be inserted, so an error raised only on inserting
  // would not show; the kind has to be checked when the unit is made.
  for (const UnitPtr& empty : empties) {
    EXPECT_EQ(Thrown([&] { CopyUnit(*empty, factory); }).Code(), 0xFA000Au);
    EXPECT_EQ(Thrown([&] { CopyWithoutMarkedProperties(*empty, "Nil", factory); }).Code(), 0xFA000Au);
  }
}

} // namespace
} // namespace Por::Util
