#include <gmock/gmock.h>

#include <malloc.h>

#include <functional>
#include <thread>
#include <vector>

#include "enterprise/common/por/unit_factory.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace Por {
namespace {

using Construction::UnitPtr;

// What the process's allocator holds for it at the moment.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

// Enough units to fill many chunks, each with a trait, as a tree holds them.
std::vector<UnitPtr> MakeUnits(size_t count) {
  Construction::UnitFactory& factory = GetDefaultUnitFactory();
  std::vector<UnitPtr> units;
  units.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    UnitPtr composite = factory.CreateComposite();
    composite->traits().Add(factory.CreateTrait("t", factory.Create(static_cast<uint64_t>(i))));
    units.push_back(std::move(composite));
  }
  return units;
}

void FreeEveryOther(std::vector<UnitPtr>& units, size_t first) {
  for (size_t i = first; i < units.size(); i += 2)
    units[i].reset();
}

// However a tree's units end, the chunks that held them go back to the allocator: freed on the thread that made them
// while it lives, on two threads at once, or after the thread that made them has ended.
TEST(SmallObjects, ChunksGoBackWhenTheirLastObjectIsFreedOnAnyThread) {
  constexpr size_t Units = 60'000; // About 18 MB in chunks.
  constexpr size_t Slack = 1 << 20;
  using Ending = std::function<void(std::vector<UnitPtr>&)>;
  const struct Case {
    const char* name;
    Ending end;
  } cases[] = {
      {"on the maker's thread", [](auto& units) { units.clear(); }},
      {"half here, half on another thread, at once",
       [](auto& units) {
         std::thread other([&] { FreeEveryOther(units, 0); });
         FreeEveryOther(units, 1);
         other.join();
         units.clear();
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    for (const bool makerEndsFirst : {false, true}) {
      SCOPED_TRACE(makerEndsFirst ? "the maker has ended" : "the maker lives on");
      const size_t before = HeapInUse();
      std::vector<UnitPtr> units;
      size_t made = 0;
      std::thread maker([&] {
        units = MakeUnits(Units);
        made = HeapInUse();
        if (!makerEndsFirst)
          test.end(units);
      });
      maker.join();
      ASSERT_GT(made, before + 8 * Slack);
      if (makerEndsFirst)
        test.end(units);
      units.shrink_to_fit();
      EXPECT_LT(HeapInUse(), before + Slack);
    }
  }
}

// Threads share a few cursors. Many at once make and free, and once the allocator has its arenas for so many threads,
// the same work again leaves at most the chunk that each cursor cuts from.
TEST(SmallObjects, ThreadsThatShareCursorsMakeAndFreeAtOnce) {
  constexpr size_t Threads = 40;
  const auto work = [] {
    std::vector<std::thread> threads;
    for (size_t t = 0; t < Threads; ++t) {
      threads.emplace_back([] {
        for (int round = 0; round < 20; ++round)
          MakeUnits(500);
      });
    }
    for (std::thread& thread : threads)
      thread.join();
  };
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // An aligned request of a chunk takes 128 KB and more from glibc, which at times gives it a mapping of its own and
  // counts the whole mapping, twice the chunk. Whether it does varies from run to run; with a fixed threshold every
  // chunk comes from a heap and counts at its size.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  work();
  const size_t before = HeapInUse();
  work();
  constexpr size_t Cursors = 16;
  EXPECT_LT(HeapInUse(), before + (Cursors + 1) * (64 << 10));
}

// A maker cuts while many threads free what it made, so that chunk counts change on several threads at once.
TEST(SmallObjects, ConcurrentFreesEndEachChunkOnce) {
  constexpr int Rounds = 20;
  constexpr size_t Freers = 4;
  const size_t before = HeapInUse();
  for (int round = 0; round < Rounds; ++round) {
    std::vector<UnitPtr> units = MakeUnits(4'000);
    std::vector<std::thread> freers;
    for (size_t f = 0; f < Freers; ++f) {
      freers.emplace_back([&units, f] {
        for (size_t i = f; i < units.size(); i += Freers)
          units[i].reset();
      });
    }
    std::vector<UnitPtr> more = MakeUnits(4'000);
    for (std::thread& freer : freers)
      freer.join();
  }
  EXPECT_LT(HeapInUse(), before + (1 << 20));
}

#ifdef __SANITIZE_ADDRESS__
TEST(SmallObjectsDeathTest, AFreedUnitIsPoisoned) {
  EXPECT_DEATH(
      {
        UnitPtr unit = GetDefaultUnitFactory().Create(uint64_t{1});
        const auto* bytes = reinterpret_cast<const volatile char*>(unit.get());
        unit.reset();
        (void)bytes[sizeof(void*)];
      },
      "use-after-poison");
}
#endif

} // namespace
} // namespace Por
