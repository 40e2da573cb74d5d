/*
 * Checks a cache that takes a byte stream at its end, gives access to any part still held and
 * releases from the front, spilling to a file when its buffer is full. One test compares it with a
 * plain string under random use; the others fix its capacity, the making of the spill file, and
 * its behaviour when the disk or the caller fails. The fixture's disk object counts, observes and
 * fails the file operations.
 */
#include "core/backup/archive_cache.h"

#include <algorithm>
#include <random>

#include "core/common/random.h"
#include "tests/zip/volume_fixture.h"

namespace {

using namespace Testing;
using testing::HasSubstr;

class ArchiveCacheTest : public VolumeFixture {
protected:
  // The random device stays open from its first use, which must not count as a leak.
  static void SetUpTestSuite() {
    char byte = 0;
    Common::RandomBytes(&byte, 1);
  }

  // Opened through faultyDir, so that the settings in disk apply to the spill file.
  std::unique_ptr<rio_dir> SpillDirectory() { return Own(faultyDir.OpenDir(u".")); }

  // Asks for no extra bytes and no alignment. The caller must keep size within what the cache
  // holds in one piece from that offset.
  static std::string Held(ArchiveCache& cache, uint64_t offset, size_t size) {
    const uint8_t* bytes = cache.Access(offset, 0, 1);
    return bytes ? std::string(bytes, bytes + size) : "no access";
  }
};

TEST_F(ArchiveCacheTest, AgreesWithAByteStringUnderRandomUse) {
  const std::string stream = Noise(2 << 20);
  for (const auto& shape : {std::pair<uint32_t, uint32_t>{64, 1}, {257, 1}, {64, 8}, {300, 16}, {256, 64}}) {
    const uint32_t bufferSize = shape.first;
    const uint32_t block = shape.second;
    SCOPED_TRACE(testing::PrintToString(shape));
    // The buffer size rounded down to whole blocks: 300 with blocks of 16 gives 288.
    const uint32_t maxUnsaved = bufferSize / block * block;
    uint64_t mostHeld = 0;
    disk = {};
    disk.onTransfer = [&](int64_t position, const void* buffer, size_t size) {
      // The blocks are powers of two, so the combined bits leave no remainder only if position,
      // address and size are each a multiple of the block.
      EXPECT_EQ((position | reinterpret_cast<uintptr_t>(buffer) | size) % block, 0U);
      EXPECT_LE(position + size, mostHeld + 2 * block) << "released space is not used again";
    };
    ArchiveCache cache(bufferSize, SpillDirectory(), nullptr, block);

    // A fixed seed for each shape makes a failing step repeatable.
    std::mt19937 random(bufferSize + block);
    const auto below = [&](uint64_t bound) { return static_cast<uint32_t>(random() % bound); };
    uint64_t first = 0;
    uint64_t end = 0;
    for (int step = 0; step < 20'000 && !HasFailure(); ++step) {
      const uint32_t choice = below(10);
      if (choice < 4 || first == end) {
        // Half of the appends stay below 10 bytes. The others may fill the buffer, less the part
        // of a block already begun: with a buffer of 300, blocks of 16 and end at 20, up to 288 -
        // 4 = 284.
        const uint32_t size = below(below(2) ? 10 : maxUnsaved - end % block + 1);
        ASSERT_TRUE(cache.Append(&stream[end], size));
        end += size;
        mostHeld = std::max(mostHeld, end - first);
      } else if (choice < 9) {
        // An empty cache went to the append above, so the bound is not zero here.
        const uint64_t offset = first + below(end - first);
        const uint32_t extra = below(2) * below(24);
        const uint32_t alignment = 1 << below(6);
        uint8_t* const result = cache.Access(offset, extra, alignment);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(result) % alignment, 0U);
        // The bytes that must be readable in one piece. With a buffer of 300, blocks of 16, offset
        // 100, extra 5, alignment 4 and end 1000, the limits are 1000, 392 and 384, which promises
        // 284 bytes.
        const uint64_t promised =
            std::min({end, offset + bufferSize - (alignment - 1) - extra, offset / block * block + maxUnsaved}) -
            offset;
        EXPECT_EQ(std::string(result + extra, result + extra + promised), stream.substr(offset, promised)) << step;
      } else {
        const uint64_t size = below(8) ? below(end - first + 1) : end - first;
        cache.Release(size);
        first += size;
      }
      EXPECT_EQ(cache.Offset(), first);
      EXPECT_EQ(cache.TotalSize(), end - first);
    }
    EXPECT_GT(disk.operations, 1000U);
    // The cache is still alive here, so its spill file must not be listed even while in use.
    EXPECT_EQ(OnDisk(), Files{});
  }
}

TEST_F(ArchiveCacheTest, WithoutADirectoryHoldsExactlyItsBuffer) {
  const std::string stream = Noise(130);
  ArchiveCache cache(100);
  ASSERT_TRUE(cache.Append(stream.data(), 100));
  EXPECT_FALSE(cache.Append(&stream[100], 1));
  cache.Release(30);
  ASSERT_TRUE(cache.Append(&stream[100], 30));
  // Offsets count from the start of the stream, so after the release byte 30 is the first one
  // held.
  EXPECT_EQ(Held(cache, 30, 100), stream.substr(30));
}

TEST_F(ArchiveCacheTest, CreatorMakesTheSpillFileInTheDirectorysPlace) {
  struct Creator final : backupmedia::FileFactory {
    rio_file* Create(const char16_t* name, LockMode, const AccessRights*) override {
      created = Common::ToUtf8(name);
      // The caller takes over the raw pointer.
      return Common::CreateMemoryFile().release();
    }
    uint32_t GetAlignment() override { return 1; }
    std::string created;
  } creator;
  const std::string stream = Noise(150);
  ArchiveCache cache(100, SpillDirectory(), &creator);
  ASSERT_TRUE(cache.Append(stream.data(), 100) && cache.Append(&stream[100], 50));
  EXPECT_EQ(Held(cache, 0, 100), stream.substr(0, 100));
  EXPECT_THAT(creator.created, testing::MatchesRegex("cache-[0-9a-f]+\\.tmp"));
  // The spilled bytes went to the creator's file alone, never to the fixture's disk.
  EXPECT_EQ(disk.operations, 0U);
}

TEST_F(ArchiveCacheTest, FailingSpillFileFailsTheOperationAndSparesWhatIsInMemory) {
  const std::string stream = Noise(150);
  {
    disk.failingOperation = 0; // Create, which is not tried twice.
    ArchiveCache cache(100, SpillDirectory());
    ASSERT_TRUE(cache.Append(stream.data(), 100));
    EXPECT_FALSE(cache.Append(&stream[100], 50));
    EXPECT_FALSE(cache.Save(100));
    EXPECT_EQ(Held(cache, 0, 100), stream.substr(0, 100));
  }
  {
    // One byte less than the 100 that are held, so they cannot all be spilled.
    disk = {.free = 99, .onTransfer = {}};
    ArchiveCache cache(100, SpillDirectory());
    ASSERT_TRUE(cache.Append(stream.data(), 100));
    EXPECT_FALSE(cache.Append(&stream[100], 50));
    EXPECT_EQ(Held(cache, 0, 100), stream.substr(0, 100));
    EXPECT_THAT(TakeAssertions(), testing::ElementsAre(HasSubstr("TempFile->Good()")));
  }
  disk = {};
  ArchiveCache cache(100, SpillDirectory());
  ASSERT_TRUE(cache.Append(stream.data(), 100) && cache.Append(&stream[100], 50) && cache.Save(150));
  // Operations count from zero, so this fails the very next one: reading back byte 0.
  disk.failingOperation = disk.operations;
  EXPECT_EQ(cache.Access(0, 0, 1), nullptr);
  EXPECT_THAT(TakeAssertions(), testing::ElementsAre(HasSubstr("TempFile->Good()")));
}

TEST_F(ArchiveCacheTest, BrokenPreconditionsAreReportedAndHarmNothing) {
  const std::string stream = Noise(101);
  ArchiveCache cache(100);
  EXPECT_FALSE(cache.Append(stream.data(), 101));
  ASSERT_TRUE(cache.Append(stream.data(), 10));
  EXPECT_EQ(cache.Access(10, 0, 1), nullptr);
  EXPECT_EQ(cache.Access(0, 0, 0), nullptr);
  EXPECT_EQ(cache.Access(0, 99, 1), nullptr);
  cache.Release(11);
  // One report for each refused call: the append of 101 bytes, three accesses, and the release of
  // 11 bytes out of 10.
  EXPECT_EQ(TakeAssertions().size(), 5U);
  EXPECT_EQ(Held(cache, 0, 10), stream.substr(0, 10));
}

} // namespace
