/*
 * Checks how archive volumes are created and filled: size limits, the reserve of free space, file
 * factories, the directory that a request reaches, and the speed limit. FileSpaceTest works on a
 * temporary directory behind a simulated disk, while SpeedLimitTest puts the limiter straight on a
 * recording output. Time comes from a stepped clock that moves when the limiter sleeps or a test
 * advances it, so hours pass at once and the expected times are exact.
 */
#include "core/backup/file_space_wrapper.h"

#include <vector>

#include "core/backup/file_space_requests.h"
#include "core/backup/speed_limitator.h"
#include "tests/support/faulty_output.h"
#include "tests/zip/volume_fixture.h"

namespace {

using namespace backupmedia;
using namespace std::chrono_literals;
using namespace Testing;
using std::chrono::milliseconds;
using testing::ElementsAre;
namespace Errors = FileSystem::Errors;

size_t Offer(o_file& file, size_t size) {
  // Starts at a value that no write can return, so a Write that leaves the count unset is noticed.
  size_t written = SIZE_MAX;
  file.Write(std::string(size, 'x').data(), size, &written);
  return written;
}

class FileSpaceTest : public VolumeFixture {
protected:
  std::unique_ptr<ExtendedFileSpace> MakeSpace(const VolumeWriterOptions& options = {}) {
    return CreateFileSpaceWrapper(Own(faultyDir.OpenDir(u".")), options);
  }
};

// The limit of 10 set by the request does not reach back to "unlimited", and "roomy" goes past it
// because it was created with 30 as its second argument. "full" takes 10 of 25 bytes, then 0,
// without counting as failed, and CloseVolumeFile returns true for it alone.
TEST_F(FileSpaceTest, VolumeEndsAtTheLimitThatHeldWhenItWasCreated) {
  const auto space = MakeSpace({.freeSpaceReserve = 1});
  auto unlimited = space->CreateVolumeFile(u"unlimited", 0, UnlimitedSize);
  Ask(*space, SetLimitsRequest{.sizeLimit = 10});
  auto full = space->CreateVolumeFile(u"full", 0, UnlimitedSize);
  auto roomy = space->CreateVolumeFile(u"roomy", 30, UnlimitedSize);

  EXPECT_EQ(Offer(*unlimited, 25), 25U);
  EXPECT_EQ(Offer(*roomy, 25), 25U);
  EXPECT_EQ(Offer(*full, 25), 10U);
  EXPECT_EQ(Offer(*full, 1), 0U);
  EXPECT_FALSE(full->Failed());
  EXPECT_FALSE(space->CloseVolumeFile(std::move(unlimited)));
  EXPECT_FALSE(space->CloseVolumeFile(std::move(roomy)));
  EXPECT_TRUE(space->CloseVolumeFile(std::move(full)));

  // 6 and 5 contradict each other, so the result is null with CreateFailed, and the listing below
  // shows that no file was left behind.
  EXPECT_EQ(space->CreateVolumeFile(u"impossible", 6, 5), nullptr);
  EXPECT_EQ(TakeCodes(*space), Codes{Errors::CreateFailed});
  EXPECT_THAT(ListDirectory(temp.Path()), ElementsAre("full", "roomy", "unlimited"));
}

// With 110 bytes free and 100 reserved, 10 can be spent. A write of 11 is refused whole instead of
// being cut to 10. Lowering the volume's reserve to 95 yields 5 more bytes, after which 95 are
// free and a reserve of 96 on the space stops the next volume before its file exists.
TEST_F(FileSpaceTest, ReserveOfFreeSpaceIsKeptToTheByte) {
  disk.free = 110;
  const auto space = MakeSpace({.freeSpaceReserve = 100});
  const auto volume = space->CreateVolumeFile(u"volume", 0, UnlimitedSize);
  EXPECT_EQ(Offer(*volume, 11), 0U);
  EXPECT_EQ(TakeCodes(*volume), Codes{Errors::ReserveReached});
  EXPECT_EQ(Offer(*volume, 10), 10U);
  Ask(*volume, SetFreeSpaceReserveRequest{.reserve = 95});
  EXPECT_EQ(Offer(*volume, 5), 5U);

  Ask(*space, SetFreeSpaceReserveRequest{.reserve = 96});
  EXPECT_EQ(space->CreateVolumeFile(u"refused", 0, UnlimitedSize), nullptr);
  EXPECT_EQ(TakeCodes(*space), Codes{Errors::ReserveReached});
  EXPECT_THAT(ListDirectory(temp.Path()), ElementsAre("volume"));
}

TEST_F(FileSpaceTest, FileFactoryOfADirectoryCreatesAlignedVolumes) {
  struct FactoryDir final : posix_dir {
    struct Factory final : FileFactory {
      explicit Factory(const std::string& path) : target(path + "/direct") {}
      rio_file* Create(const char16_t* name, LockMode lockMode, const AccessRights* access) override {
        return target.Create(name, lockMode, access);
      }
      uint32_t GetAlignment() override { return 512; }
      posix_dir target;
    };

    using posix_dir::OpenDir;
    using posix_dir::posix_dir;
    // Returns the same kind of directory whatever the name, so that the directory opened by the
    // space answers the factory request too.
    rio_dir* OpenDir(const char16_t*) override { return new FactoryDir(GetNativePath()); }
    // Takes any request for a GetFileFactoryRequest, so no other kind may be sent here. The
    // factory is a member, and the pointer holds only as long as this directory lives.
    void IOCTL(void* request) override { static_cast<GetFileFactoryRequest*>(request)->factory = &factory; }
    Factory factory{GetNativePath()};
  };
  std::filesystem::create_directory(temp / "direct");
  const auto make = [&](bool directoryRequest) {
    return CreateFileSpaceWrapper(std::make_unique<FactoryDir>(temp.Path()),
                                  {.directoryRequest = directoryRequest, .maxVolumeSize = 1500});
  };
  EXPECT_TRUE(make(false)->CreatesFilesDirectly());

  const auto space = make(true);
  EXPECT_FALSE(space->CreatesFilesDirectly());
  // 511 bytes hold no whole block of 512, so creation fails, while 512 hold one. The volume then
  // ends at 1024 bytes, which is 1500 rounded down to two blocks.
  EXPECT_EQ(space->CreateVolumeFile(u"volume", 1, 511), nullptr);
  EXPECT_EQ(Offer(*space->CreateVolumeFile(u"volume", 1, 512), 2048), 1024U);
  EXPECT_THAT(ListDirectory(temp / "direct"), ElementsAre("volume"));
}

TEST_F(FileSpaceTest, RequestsGoToTheBaseOrTheCurrentDirectory) {
  // Refuses every request, and notes where.
  struct RecordingDir final : posix_dir {
    RecordingDir(const std::string& path, char role, std::string& log) : posix_dir(path), role(role), log(log) {}
    using posix_dir::OpenDir;
    // Directories opened from the base get the role 'c', so the log tells the current directory
    // from the base, 'b'.
    rio_dir* OpenDir(const char16_t*) override { return new RecordingDir(GetNativePath(), 'c', log); }
    void IOCTL(void* request) override {
      // The first four bytes of a request are its code in letters, which gives log entries such as
      // "bSPWD ".
      log += role + std::string(static_cast<const char*>(request), 4) + ' ';
      StoreError(SomeError(Errors::AccessDenied));
    }
    char role;
    std::string& log;
  };
  std::string log;
  const auto space = CreateFileSpaceWrapper(std::make_unique<RecordingDir>(temp.Path(), 'b', log), {});

  // The directory refuses this as well, but Dismount drops the error, so no code is left to take.
  space->Dismount();
  EXPECT_EQ(TakeCodes(*space), Codes{});
  for (const IoctlCode code : {IoctlCode::SetCredentials, IoctlCode::GetVolumeCount}) {
    Ask(*space, IoctlRequest{code});
    EXPECT_EQ(TakeCodes(*space), Codes{Errors::AccessDenied});
  }
  EXPECT_EQ(log, "cDMNT bSPWD cGVCN ");

  const auto volume = space->CreateVolumeFile(u"volume", 0, UnlimitedSize);
  space->SeekFile(*volume, 0);
  EXPECT_EQ(TakeCodes(*space), Codes{Errors::NotSupported});
  space->TruncateFile(*volume, 0);
  EXPECT_EQ(TakeCodes(*space), Codes{Errors::NotSupported});
}

// Time that passes only when the limit sleeps, or when a test says so.
struct SteppedClock final : PacingClock {
  milliseconds Now() override { return now; }
  // Sleeping is the one thing that counts in both fields, so now minus slept is the time that
  // writes and tests have used.
  void Sleep(milliseconds duration) override {
    now += duration;
    slept += duration;
  }

  milliseconds now = 0ms;
  milliseconds slept = 0ms;
};

class SpeedLimitTest : public testing::Test {
protected:
  // Every write to it takes `writeTime`.
  struct SlowOutput final : FaultyOutput {
    explicit SlowOutput(SpeedLimitTest& test) : test(test) {}
    void Write(const void* buffer, size_t size, size_t* written) override {
      test.now += test.writeTime;
      test.chunks.push_back(size);
      FaultyOutput::Write(buffer, size, written);
    }
    SpeedLimitTest& test;
  };

  // The limiter owns the output. The raw pointer kept in the fixture is good only while the
  // returned file lives.
  std::unique_ptr<o_file> Limit(int64_t limit, uint32_t alignment = 1) {
    output = new SlowOutput(*this);
    return CreateSpeedLimitator(Own(output), limit, alignment, clock);
  }

  SteppedClock clock;
  // An alias of the clock's own time, so adding to it moves the time that the limiter sees.
  milliseconds& now = clock.now;
  milliseconds writeTime = 0ms;
  std::vector<size_t> chunks;
  SlowOutput* output = nullptr;
};

TEST_F(SpeedLimitTest, AbsoluteLimitPacesAlignedChunksAndSavesUpNoLongBurst) {
  const auto file = Limit(1000, 512);
  writeTime = 100ms;
  EXPECT_EQ(Offer(*file, 2500), 2500U);
  EXPECT_THAT(chunks, ElementsAre(1024, 1024, 452));
  // At 1000 bytes per second the two full chunks of 1024 are worth 2048 ms. The last chunk starts
  // then and takes its own 100 ms; the write times before it are absorbed by the pacing.
  EXPECT_EQ(now, 2048ms + writeTime);

  const milliseconds start = now += 1h;
  Offer(*file, 100 * 1024);
  // 102,400 bytes are worth 102.4 s. The lower bound leaves room for a burst of about 12 s, far
  // less than the idle hour would have earned.
  EXPECT_GT(now - start, 90s);
  EXPECT_LT(now - start, 103s);
}

// A limit of -30 allows 30 % of the time for writing. The first write ends at 100 ms. The limiter
// then sleeps 70 % of those 100 ms, and the second write ends at 270. Since that sleep began 170
// ms have passed, so the next one takes 119, and 270 + 119 + 100 gives 489.
TEST_F(SpeedLimitTest, PercentLimitSleepsItsShareOfTheTimeGoneBy) {
  const auto file = Limit(-30);
  writeTime = 100ms;
  for (const milliseconds end : {100ms, 270ms, 489ms}) {
    Offer(*file, 5000);
    EXPECT_EQ(now, end);
  }
}

TEST_F(SpeedLimitTest, OtherLimitsAreNoneAndFailuresComeOutInFlush) {
  for (const int64_t limit : {0, -100}) {
    const auto file = Limit(limit);
    // No wrapper is put around the output: the very same object comes back.
    EXPECT_EQ(file.get(), output);
  }
  const auto file = Limit(10);
  output->failingWrite = 1;
  output->writeError = SomeError(Errors::WriteFailed);
  // A limit of 10 splits 30 bytes into tens. The second write takes half of its ten, which makes
  // 15. The error is held back until Flush, so Failed is still false.
  EXPECT_EQ(Offer(*file, 30), 15U);
  EXPECT_FALSE(file->Failed());
  file->Flush();
  EXPECT_EQ(TakeCodes(*file), Codes{Errors::WriteFailed});
}

// Each volume is less than a second's worth, and takes a write or two, so a limit that started over with each volume
// would never wait. Each write to the disk takes 10 ms.
TEST_F(FileSpaceTest, SpeedLimitHoldsForTheWholeArchiveAcrossItsVolumes) {
  const std::string data(3 << 20, 'x');
  SteppedClock clock;
  const auto writeArchive = [&](int64_t volumeSize, int64_t speedLimit) {
    StartOver();
    // The time and the sleep both start at zero for every archive, since the bounds below are
    // absolute.
    clock = {};
    disk.onTransfer = [&](int64_t, const void*, size_t) { clock.now += 10ms; };
    const auto writer = MakeWriter({.maxVolumeSize = volumeSize, .speedLimit = speedLimit}, {}, clock);
    writer->Write(data.data(), data.size());
    writer->Flush();
    EXPECT_EQ(TakeCodes(*writer), Codes{});
  };
  // 3 MiB make 12 volumes of 256 KiB, or 32 volumes of 100,000 bytes.
  constexpr int64_t Split[] = {int64_t{256} << 10, 100'000};

  // 1 MiB per second: at least the bytes before the last write, which are less than a second's worth, take their time,
  // and no more than all of them.
  for (const int64_t volumeSize : {UnlimitedSize, Split[0], Split[1]}) {
    SCOPED_TRACE(volumeSize);
    writeArchive(volumeSize, 1 << 20);
    EXPECT_GE(clock.now, 2s);
    EXPECT_LE(clock.slept, 3s);
  }
  // Writing 30 % of the time: the sleeps come near the other 70 %. One volume takes the data in one write, before which
  // nothing is ever slept.
  for (const int64_t volumeSize : Split) {
    SCOPED_TRACE(volumeSize);
    writeArchive(volumeSize, -30);
    // Multiplying by 100 keeps the comparison in whole milliseconds. The share stays below 70 %
    // because no sleep comes before the first write.
    EXPECT_GE(clock.slept * 100, clock.now * 60);
    EXPECT_LE(clock.slept * 100, clock.now * 70);
  }
}

} // namespace
