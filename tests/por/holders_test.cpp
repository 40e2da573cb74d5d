/*
 * Tests the containers that hold a unit's elements, properties and traits, and the StaticInstance
 * helper. The tests change a holder through its own interface, then compare the whole with an
 * expected unit or with a short text made by ListProperties or ListTraits. Tests that depend on
 * how the in-memory model stores, shares or reports things begin with SKIP_UNLESS_TREES_IN_MEMORY.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <latch>
#include <optional>
#include <thread>

#include "enterprise/common/por/for_each.h"
#include "enterprise/common/por/module_error.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/util/static_instance.h"
#include "enterprise/common/por/util/value_access.h"
#include "tests/support/errors.h"
#include "tests/support/units.h"

namespace Por {
namespace {

using namespace Testing;
using Util::GetValue;

// Such as "a1 b2 " for properties or traits that hold numbers.
struct Listing {
  template <typename Item>
  void operator()(const Item& item) const {
    text += item.name().Text() + std::to_string(GetValue<int>(item.unit())) + " ";
  }

  // A reference, so that the text reaches the caller even if the enumeration copies the Listing.
  std::string& text;
};

std::string ListProperties(const View::Unit& unit) {
  std::string text;
  ForEachProperty(Util::GetCompositeValue(unit), Listing{text});
  return text;
}

// The pack is either empty, which lists all traits, or one Name, which is passed on as the filter.
template <typename... Filter>
std::string ListTraits(const View::Unit& unit, const Filter&... name) {
  std::string text;
  ForEachTrait(unit, name..., Listing{text});
  return text;
}

TEST(ArrayHolder, AddsAndRemovesAtEveryPlace) {
  const UnitPtr unit = Array(3);
  Construction::ArrayValue& array = GetArrayValue(*unit);
  const UnitPtr source = Value(0);
  array.Append(Value(5));
  array.Prepend(Value(2));
  array.Insert(2, Value(4));
  // An index equal to the size is allowed and appends: the array holds 2, 3, 4, 5 at this point.
  array.Insert(4, Value(6));
  array.PrependCopy(source);
  // Changing the source between the calls proves that each element is a copy: the 0 already
  // inserted must not turn into 1 or 7.
  Util::SetValue(*source, 1);
  array.InsertCopy(1, source);
  Util::SetValue(*source, 7);
  array.AppendCopy(source);
  EXPECT_TRUE(Util::AreUnitsEqual(*unit, *Array(0, 1, 2, 3, 4, 5, 6, 7)));

  array.RemoveFirst();
  array.RemoveLast();
  // Indexes refer to the array as it is now, 1 to 6, so position 2 holds the 3.
  array.RemoveAt(2);
  EXPECT_TRUE(Util::AreUnitsEqual(*unit, *Array(1, 2, 4, 5, 6)));

  array.Clear();
  // On an empty array these two do nothing, whereas First and Last throw, as the next test shows.
  array.RemoveFirst();
  array.RemoveLast();
  EXPECT_TRUE(array.IsEmpty());
}

template <typename Unit>
void ExpectElementAccess() {
  const UnitPtr unit = Array(1, 2, 3);
  Construction::ArrayValue& array = GetArrayValue(*unit);
  std::vector<int> seen;
  // Returns true at the value 2, which means stop. Last, At and First pass this answer on, so only
  // At(1) gives true; ForEach ends after 1 and 2 and never shows 3.
  auto stopAtTwo = MakeProcessor<Unit>([&](Unit& element) { return seen.emplace_back(GetValue<int>(element)) == 2; });
  EXPECT_FALSE(array.Last(stopAtTwo));
  EXPECT_TRUE(array.At(1, stopAtTwo));
  EXPECT_FALSE(array.First(stopAtTwo));
  array.ForEach(stopAtTwo);
  EXPECT_THAT(seen, testing::ElementsAre(3, 2, 1, 1, 2));

  EXPECT_EQ(Thrown([&] { array.At(3, stopAtTwo); }).Code(), Errors::IndexOutOfRange);
  array.Clear();
  EXPECT_EQ(Thrown([&] { array.First(stopAtTwo); }).Code(), Errors::IndexOutOfRange);
  EXPECT_EQ(Thrown([&] { array.Last(stopAtTwo); }).Code(), Errors::IndexOutOfRange);
}

TEST(ArrayHolder, EveryLayerReachesTheElementsThatExist) {
  ExpectElementAccess<const View::Unit>();
  ExpectElementAccess<Modification::Unit>();
  ExpectElementAccess<Construction::Unit>();
}

TEST(Holders, RefuseBadArgumentsAndChangeNothing) {
  SKIP_UNLESS_TREES_IN_MEMORY();
  Construction::UnitFactory& factory = GetDefaultUnitFactory();
  const UnitPtr unit = Array(1);
  Construction::ArrayValue& array = GetArrayValue(*unit);
  // std::move alone moves nothing. A refused Insert must leave the unit with its owner, which the
  // check after the loop confirms.
  UnitPtr kept = Nil();
  const struct {
    std::function<void()> call;
    uint32_t code;
    // The line tells apart checks that share a code, such as the null checks of arrays and of
    // properties. It has to be updated when the checked code moves.
    uint32_t line;
  } cases[] = {
      {[&] { array.Insert(2, std::move(kept)); }, 0xFA000F, 53},
      {[&] { array.InsertCopy(2, unit); }, 0xFA000F, 53},
      {[&] { array.RemoveAt(1); }, 0xFA000F, 53},
      {[&] { array.Append(nullptr); }, 0xFA000B, 60},
      {[&] { array.PrependCopy(nullptr); }, 0xFA000B, 60},
      {[&] { factory.CreateProperty("a", nullptr); }, 0xFA000B, 36},
      {[&] { factory.CreateTrait("a", nullptr); }, 0xFA000B, 37},
      {[&] { unit->traits().Add(nullptr); }, 0xFA000B, 109},
      {[&] { Util::AddProperty(*Composite(), nullptr); }, 0xFA000B, 104},
  };
  for (const auto& [call, code, line] : cases) {
    // Each call runs twice, here and in Thrown, so a refusal must also leave things ready to be
    // refused again.
    EXPECT_THROW(call(), ModuleError);
    const Common::Error error = Thrown(call);
    EXPECT_EQ(error.Code(), code);
    EXPECT_EQ(error.Tag().line, line);
    EXPECT_EQ(error.NumberParam("TraceLevel"), 1u);
  }
  EXPECT_TRUE(kept);
  EXPECT_TRUE(Util::AreUnitsEqual(*unit, *Array(1)));
}

TEST(CompositeHolder, KeepsOnePropertyPerNameInByteOrder) {
  // A later property replaces an earlier one of the same name, so b ends as 5 and d as 6. Z
  // precedes a because its byte, 0x5A, is smaller than 0x61.
  const UnitPtr unit = Composite({{"b", 1}, {"a", 2}, {"d", 3}, {"Z", 4}, {"b", 5}, {"d", 6}});
  EXPECT_EQ(ListProperties(*unit), "Z4 a2 b5 d6 ");

  Construction::CompositeValue& composite = Util::GetCompositeValue(*unit);
  // The result says whether the property exists, not what the callback returned. For a missing
  // name the callback is not run.
  EXPECT_TRUE(WithProperty(composite, "a", [](Construction::Property&) { return false; }));
  EXPECT_FALSE(WithProperty(composite, "c", [](Construction::Property&) { ADD_FAILURE(); }));

  // Missing names are ignored, both between existing ones and past the last.
  composite.Remove("c");
  composite.Remove("e");
  const Name lent = Util::GetProperty(*unit, "a")->name(); // Lent only until the next call on the composite.
  // The name passed in belongs to the property being removed, so Remove must not read it once that
  // property is gone.
  composite.Remove(lent);
  EXPECT_EQ(ListProperties(*unit), "Z4 b5 d6 ");
}

TEST(CompositeHolder, IteratorCopiesShareAPositionThatStopsAtTheEnd) {
  const UnitPtr unit = Composite({{"a", 1}, {"b", 2}});
  EXPECT_STREQ(Util::GetCompositeValue(std::as_const(*unit)).iterator().Current().name().Text(), "a");

  auto iterator = Util::GetCompositeValue(*unit).iterator();
  auto copy = iterator;
  // Advancing the copy moves the original as well, from a to b.
  copy.Next();
  EXPECT_STREQ(iterator.Current().name().Text(), "b");
  iterator.Next();
  // The position is already at the end, 2, and must stay there. Had it moved on to 3, the property
  // c added below would not become current.
  iterator.Next();
  EXPECT_FALSE(copy.IsValid());
  EXPECT_EQ(Thrown([&] { copy.Current(); }).Code(), Errors::IndexOutOfRange);

  Util::AddProperty(*unit, "c", Nil(), GetDefaultUnitFactory());
  ASSERT_TRUE(iterator.IsValid());
  EXPECT_STREQ(iterator.Current().name().Text(), "c");
}

TEST(TraitsHolder, SortsByNameAndValueAndDropsDuplicates) {
  SKIP_UNLESS_TREES_IN_MEMORY();
  UnitPtr unit = Nil();
  EXPECT_EQ(unit->traits().Remove("B"), 0u);
  // Of seven traits five remain: the second plain B=1 and the second B=2 are dropped. The B=1 with
  // a trait of its own differs from the plain one and stays, hence "B1 B1" in the listing.
  for (const NamedUnit& trait : std::initializer_list<NamedUnit>{
           {"B", 2}, {"C", 0}, {"A", 5}, {"B", 1}, {"B", 1}, {"B", 2}, {"B", WithTrait(1, "own")}})
    unit = WithTrait(std::move(unit), trait.name, std::move(trait.unit));

  EXPECT_EQ(ListTraits(*unit), "A5 B1 B1 B2 C0 ");
  EXPECT_EQ(ListTraits(*unit, Name("B")), "B1 B1 B2 ");
  EXPECT_EQ(unit->traits().Remove("B"), 3u);
  EXPECT_EQ(ListTraits(*unit), "A5 C0 ");
}

TEST(TraitsHolder, NaNNeitherHidesANumberNorIsHiddenByOne) {
  SKIP_UNLESS_TREES_IN_MEMORY();
  UnitPtr unit = Nil();
  // NaN arrives early, so the later numbers must be sorted, and the repeated 2 and 3 recognised,
  // with NaN already in the list. It ends up last.
  for (const double value : {2.0, std::nan(""), 1.0, 3.0, 2.0, 3.0})
    unit = WithTrait(std::move(unit), "x", value);
  std::vector<double> values;
  ForEachTrait(*unit, [&](const View::Trait& trait) { values.push_back(GetValue<double>(trait.unit())); });
  EXPECT_THAT(values, testing::ElementsAre(1.0, 2.0, 3.0, testing::IsNan()));
}

TEST(InMemoryFactory, CopiesAnErrorThatSetWouldShare) {
  SKIP_UNLESS_TREES_IN_MEMORY();
  const Common::Error error = SomeError(1).SetCause(SomeError(2));
  const UnitPtr unit = Value(error);
  const Common::Error& held = GetValue<Common::Error>(*unit);
  EXPECT_EQ(CodesOf(held), (Codes{1, 2}));
  // Creating the unit duplicated the whole chain: the codes match, but neither the error nor its
  // cause shares its head with the original.
  EXPECT_NE(held.Head(), error.Head());
  EXPECT_NE(held.Cause().Head(), error.Cause().Head());

  // Setting a value shares the error instead. The reference held still refers to the unit's error
  // and so sees the new one.
  Util::SetValue(*unit, error);
  EXPECT_EQ(held.Head(), error.Head());
}

TEST(StaticInstance, RacingThreadsGetOneObjectAndTheOtherIsDestroyed) {
  // An optional, because a latch serves only once and emplace makes a new one for each run. Being
  // static, both variables can be used by the creating function without a capture.
  static std::optional<std::latch> bothCreating;
  static const auto token = std::make_shared<int>();
  using Object = std::shared_ptr<int>;
  bothCreating.emplace(2);
  {
    Util::StaticInstance<Object> instance([](std::unique_ptr<Object>& created) {
      // Neither thread gets past this point until both have entered, so two objects are certain to
      // be created.
      bothCreating->arrive_and_wait();
      created = std::make_unique<Object>(token);
    });
    Object* theirs = nullptr;
    std::thread other([&] { theirs = instance.Get(); });
    const Object* ours = instance.Get();
    // The join must come first: only then may theirs be read here.
    other.join();
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ours, instance.Get());
    // One count is the token itself and one the surviving object; a leaked second object would
    // make it 3.
    EXPECT_EQ(token.use_count(), 2);
  }
  EXPECT_EQ(token.use_count(), 1);
}

} // namespace
} // namespace Por
