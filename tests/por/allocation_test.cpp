#include <gmock/gmock.h>

#include <atomic>

#include "enterprise/common/por/util/compare.h"
#include "enterprise/common/por/util/equal.h"
#include "enterprise/common/por/util/value_access.h"
#include "tests/support/units.h"

namespace {

std::atomic<size_t> Allocations;

} // namespace

// The linker sends this program's calls of operator new through here, which leaves a sanitizer's own in place.
extern "C" void* RealNew(size_t size) asm("__real__Znwm");
extern "C" void* CountingNew(size_t size) asm("__wrap__Znwm");

void* CountingNew(size_t size) {
  ++Allocations;
  return RealNew(size);
}

namespace Por::Util {
namespace {

using namespace Testing;

template <typename Call>
size_t CountAllocations(Call call) {
  const size_t before = Allocations;
  call();
  return Allocations - before;
}

// Units and properties come from the small-object chunks, value and traits inside the unit's own object.
TEST(Allocations, UnitAndPropertyTakeNoBlockOfTheirOwn) {
  Construction::UnitFactory& factory = GetDefaultUnitFactory();
  EXPECT_EQ(CountAllocations([&] { factory.CreateComposite(); }), 0u);
  EXPECT_EQ(CountAllocations([&] { factory.CreateProperty("a literal of some length", factory.Create(1)); }), 0u);
}

TEST(Allocations, ReadingAndComparingTakeNone) {
  SKIP_UNLESS_TREES_IN_MEMORY();
  const std::u16string text(100, u'x');
  const auto sample = [&] {
    UnitPtr marked = Value(1);
    for (int trait = 0; trait < 16; ++trait)
      marked = WithTrait(std::move(marked), "x", trait);
    return Array(text, Blob(100), std::move(marked), Array(2.0));
  };
  const UnitPtr left = sample();
  const UnitPtr right = sample();
  bool same = false;
  const auto readAndCompare = [&] {
    same = GetValue<std::u16string>(*GetArrayElement(*left, 0)) == text && CompareUnits(*left, *right) == 0 &&
           AreUnitsEqual(*left, *right);
  };
  EXPECT_EQ(CountAllocations(readAndCompare), 0u);
  EXPECT_TRUE(same);
}

} // namespace
} // namespace Por::Util
