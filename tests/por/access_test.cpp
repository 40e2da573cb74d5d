/*
 * Checks the ways to read a unit tree: looking up map items by key, accessors that remember the
 * first key they missed, ConstUnit paths that are resolved on access, and views that hide some of
 * a unit's traits. Trees are mostly compared by the text that Shown gives. Failures are caught
 * with Thrown and judged by their codes and messages. The last test replaces properties and looks
 * at which traits survive.
 */
#include <gtest/gtest.h>

#include "enterprise/common/por/access/const_data_accessor.h"
#include "enterprise/common/por/access/const_unit.h"
#include "enterprise/common/por/access/map_element_finder.h"
#include "enterprise/common/por/access/trait_sieve.h"
#include "enterprise/common/por/error_codes.h"
#include "tests/support/errors.h"
#include "tests/support/unit_texts.h"

namespace Por {
namespace {

using namespace Testing;

// A map is an array of such composites, with the key in "first" and the value in "second".
template <typename Key>
UnitPtr Item(const Key& key, int32_t value) {
  return Composite({{"first", key}, {"second", value}});
}

TEST(Map, FirstItemWithTheKeyDecides) {
  const UnitPtr map = Array(7, Composite({{"second", 0}}), Item(u"k", 1), Item(u"k", 2), Item(3, 3), Item(u"é", 4),
                            Item(std::u16string(u"a\0b", 3), 5), Composite({{"first", u"bare"}}), Item(u"bare", 6));
  const auto find = [&](const Name& key) { return Shown(FindMapElement(map.get(), key)); };
  EXPECT_EQ(find("k"), Shown(Value(1)));
  // The empty key finds the item whose "first" is the number 3, not the composite that has no
  // "first" at all, whose value is 0.
  EXPECT_EQ(find(""), Shown(Value(3)));
  EXPECT_EQ(find("é"), Shown(Value(4)));
  // The key in the tree is "a", a null character and "b"; it is compared only up to the null.
  EXPECT_EQ(find("a"), Shown(Value(5)));
  // The first item with this key has no "second", and that settles the lookup: the later item with
  // the value 6 is not reached.
  EXPECT_EQ(find("bare"), Shown(nullptr));
  // A number as key does not match its own digits.
  EXPECT_EQ(find("3"), Shown(nullptr));

  const Name key = "k";
  // The lookup also runs on the layers for modifying and for building, and must end at the same
  // unit, not merely at an equal one.
  MapElementFinder<Modification::Layer, Modification::Unit> forChange(key);
  MapElementFinder<Construction::Layer, Construction::Unit> forBuilding(key);
  map->Accept(forChange);
  const std::string found = Shown(forChange.Result());
  const void* const identity = IdentityOf(forChange.Result());
  EXPECT_EQ(found, find(key));
  map->Accept(forBuilding);
  EXPECT_EQ(IdentityOf(forBuilding.Result()), identity);
}

TEST(ConstDataAccessor, ReportsTheFirstMissingKey) {
  UnitPtr root = Composite({{"a", Array(Item(u"k", 1))}});
  const ConstDataAccessor a = ConstDataAccessor(root.get()).Get("a");
  EXPECT_EQ(Shown(&a.Get("k").GetUnit()), Shown(Value(1)));
  // Going on from a plain value gives an invalid accessor; nothing is thrown until the unit is
  // asked for.
  EXPECT_FALSE(a.Get("k").Get("k").IsValid());

  // Both keys are missing, and the message must name the first, 'b'. That name comes from a
  // temporary string which is gone when the message is made, so the accessor cannot rely on it.
  const ConstDataAccessor lost = a.Get(Name(std::string("b"))).Get("c");
  const Common::Error error = Thrown([&] { lost.GetUnit(); });
  EXPECT_EQ(error.Code(), Errors::InvalidAccessor);
  EXPECT_EQ(error.Message(), u"The key 'b' was not found. ");
  // The line in the tag is part of what is checked: 125 for an accessor that does not own its
  // tree, 122 for one that does. Moving the throwing code changes these numbers.
  EXPECT_EQ(error.Tag().line, 125u);

  // An accessor that keeps its tree alive shows it.
  const ConstDataAccessor owning = ConstDataAccessor(std::move(root)).Get("b");
  const Common::Error shown = Thrown([&] { owning.GetUnit(); });
  EXPECT_EQ(shown.Tag().line, 122u);
  EXPECT_EQ(shown.Message(), u"The key 'b' was not found. Unit: Root (Composite)\n"
                             u"  a (Array)\n"
                             u"    0 (Composite)\n"
                             u"      first (Common::String) = k\n"
                             u"      second (i) = 1\n");
}

TEST(ConstUnit, ResolvesOnEveryAccess) {
  const std::shared_ptr<Construction::Unit> tree = Composite({{"a", Composite({{"b", WithTrait(u"x", "t", 1)}})}});
  const ConstUnit root(tree);
  EXPECT_EQ(root[".a.b"].As<std::u16string>(), u"x");
  // The path given to the constructor is split at its dot even without a leading one, and ^ leads
  // to a trait.
  EXPECT_EQ(ConstUnit(root, u"a.b")["^t"].As<int32_t>(), 1);
  EXPECT_EQ(&root[""].GetUnit(), tree.get());
  EXPECT_TRUE(root["a"].Factory());

  // Without a leading dot the brackets take one property name, here a name that contains a dot.
  // The message shows that dot as &d; to tell it from a separator.
  const ConstUnit later = root["a.b"];
  EXPECT_FALSE(later.Exists());
  EXPECT_EQ(Thrown([&] { later.GetUnit(); }).Message(), u"There is no unit at '.a&d;b'.");
  Util::AddProperty(*tree, "a.b", Value(2), GetDefaultUnitFactory());
  // The object was made before the property existed and finds it now, because it resolves its path
  // at each access.
  EXPECT_EQ(later.As<int32_t>(), 2);
}

TEST(ConstUnit, FailedReadKeepsItsReason) {
  const ConstUnit root(Composite({{"n", 1}}));
  const auto read = [](const ConstUnit& unit) { return Thrown([&] { unit.As<std::u16string>(); }); };
  EXPECT_EQ(read(root["n"]).Message(), u"Failed to convert unit at '.n'");
  // The outer error says only that the conversion failed; the reason is kept as its cause, a type
  // mismatch here, a missing trait or a null unit below.
  EXPECT_EQ(CodesOf(read(root["n"])), (Codes{Errors::FailedToConvert, Errors::TypeMismatch}));
  EXPECT_EQ(CodesOf(read(root["^t"])), (Codes{Errors::FailedToConvert, Errors::TraitNotFound}));
  EXPECT_EQ(CodesOf(read(ConstUnit(nullptr))), (Codes{Errors::FailedToConvert, Errors::NotAvailable}));
}

TEST(ConstUnit, IteratesOverProperties) {
  // The unit and its tree are temporaries, so the iterator has to keep the tree alive by itself.
  ConstUnit::Iterator iterator = ConstUnit(Composite({{"a.b", 1}})).Properties();
  EXPECT_STREQ((*iterator).first.Text(), "a.b");
  EXPECT_EQ((*iterator).second.As<int32_t>(), 1);
  // Stepping past the last property is allowed; reading there throws.
  iterator.Next();
  EXPECT_EQ(Thrown([&] { *iterator; }).Message(), u"Invalid iterator access attempt");
}

TEST(TraitSieve, ShowsTheValueWithSomeOfItsTraits) {
  const UnitPtr unit = WithTrait(WithTrait(WithTrait(u"x", "a"), "b"), "c");
  const View::ExcludeTraitUnit withoutA(*unit, "a");
  // The last argument turns the sieve around: only "a" passes.
  const View::SieveTraitsUnit onlyA(*unit, "a", false);
  EXPECT_EQ(Shown(&withoutA), Shown(WithTrait(WithTrait(u"x", "b"), "c")));
  EXPECT_EQ(Shown(&onlyA), Shown(WithTrait(u"x", "a")));
  EXPECT_FALSE(Util::HasTrait(withoutA, "a"));
  EXPECT_TRUE(Util::HasTrait(withoutA, "b"));

  std::string seen;
  // A callback that returns true ends the walk, so "c" is not reached although the view still
  // shows it.
  ForEachTrait(withoutA, [&](const View::Trait& trait) { return !(seen += trait.name().Text()).empty(); });
  EXPECT_EQ(seen, "b");
}

TEST(TraitSieve, ReplacedPropertyKeepsAllButItsBookkeepingTraits) {
  const UnitPtr unit =
      WithTrait(Composite({{"p", WithTrait(WithTrait(WithTrait(1, "IsEmpty"), "ptr_mark"), "kept", 2)}}), "own");
  // The new value brings "t" and takes over "kept" from the old one, while "IsEmpty" and
  // "ptr_mark" are dropped. The next call finds no property with an empty name and adds one; its
  // null value becomes an empty composite.
  Util::ReplaceProperty(WithTrait(u"new", "t"), *unit, "p", GetDefaultUnitFactory());
  Util::ReplaceProperty(nullptr, *unit, "", GetDefaultUnitFactory());
  EXPECT_EQ(
      Shown(unit),
      Shown(WithTrait(Composite({{"", Composite()}, {"p", WithTrait(WithTrait(u"new", "t"), "kept", 2)}}), "own")));
  EXPECT_EQ(Thrown([] { Util::ReplaceProperty(nullptr, *Array(), "0", GetDefaultUnitFactory()); }).Code(),
            Errors::TypeMismatch);
}

} // namespace
} // namespace Por
