// The zipped tree over the volume writer, as archives are really made.

#include <set>
#include <utility>
#include <vector>

#include "core/file/zip/output_tree.h"
#include "tests/support/archive_judges.h"
#include "tests/zip/volume_fixture.h"

namespace {

using namespace FileZ;
using namespace Testing;
namespace Errors = FileSystem::Errors;

constexpr uint32_t Stored = CompressionLevel::Stored;
constexpr uint32_t Deflated = CompressionLevel::Highest;

class SplitArchiveTest : public VolumeFixture {
protected:
  Common::Error WriteSplit(const backupmedia::VolumeWriterOptions& options, uint32_t level = Stored) {
    return WriteArchive(*MakeWriter(options), content, level, "comment");
  }

  // The entries outweigh the central directory. 7-Zip cannot open an archive of two volumes, whoever wrote it,
  // whose directory begins in the first at an offset below the size of the second.
  FileTree content{{"a", Noise(220)}, {"d/", ""}, {"d/b", Noise(70, 3)}, {"d/empty", ""}};
  static constexpr int64_t LongestRecord = 105; // The central one of "d/empty".
  const int64_t whole = std::ssize(ArchiveOf(content, Stored, "comment"));
};

TEST_F(SplitArchiveTest, SevenZipAcceptsABoundaryAtEveryKindOfRecord) {
  std::set<std::string> volumeStarts;
  constexpr int64_t EndOfFirstData = 31 + 220;
  std::vector<std::pair<int64_t, uint32_t>> cases{{EndOfFirstData, Stored}, {EndOfFirstData + 2, Stored}};
  // Up to a single volume, in steps that no reserved record can slip through.
  for (int64_t limit = LongestRecord; limit < whole + 28; limit += 28)
    cases.emplace_back(limit, cases.size() % 3 ? Stored : Deflated);
  for (const auto& [limit, level] : cases) {
    SCOPED_TRACE(limit);
    StartOver();
    ASSERT_EQ(CodesOf(WriteSplit({.maxVolumeSize = limit}, level)), Codes{});
    ASSERT_TRUE(Accepts(Judge::SevenZip, temp / "a.zip"));
    for (const auto& [name, bytes] : OnDisk()) {
      EXPECT_THAT(std::ssize(bytes), testing::AllOf(testing::Gt(0), testing::Le(limit))) << name;
      if (name != "a.z01")
        volumeStarts.insert(bytes.substr(0, 4));
    }
  }
  EXPECT_THAT(volumeStarts, testing::IsSupersetOf({"PK\3\4", "PK\7\10", "PK\1\2", "PK\5\6"}));
}

TEST_F(SplitArchiveTest, LimitThatWouldCutARecordFailsTheArchive) {
  for (const int64_t limit : {int64_t{0}, int64_t{29}, LongestRecord - 1}) {
    EXPECT_EQ(CodesOf(WriteSplit({.maxVolumeSize = limit})), Codes{Errors::NoSpace}) << limit;
    EXPECT_EQ(OnDisk(), Files{});
  }
}

TEST_F(SplitArchiveTest, VolumesThatTheSystemCutsShortGiveASoundArchiveOrNone) {
  content["a"] = Noise(600);
  std::set<Codes> outcomes;
  for (size_t limit = 20; limit < 1300; limit += 37) {
    SCOPED_TRACE(limit);
    StartOver();
    disk.maxFileSize = limit;
    const Common::Error error = WriteSplit({});
    outcomes.insert(CodesOf(error));
    if (error.Failed())
      EXPECT_EQ(OnDisk(), Files{});
    else
      EXPECT_TRUE(Accepts(Judge::SevenZip, temp / "a.zip"));
  }
  EXPECT_EQ(outcomes, (std::set<Codes>{{}, {Errors::NoSpace}}));
}

TEST_F(SplitArchiveTest, DiskThatFillsAnywhereFailsTheArchiveAndLeavesNothing) {
  for (int64_t free = whole - 1; free >= 0; free -= 15) {
    disk.free = free;
    const int64_t limit = free % 2 ? 150 : backupmedia::UnlimitedSize;
    ASSERT_EQ(CodesOf(WriteSplit({.maxVolumeSize = limit})), Codes{Errors::NoSpace}) << free;
    ASSERT_EQ(OnDisk(), Files{}) << free;
  }
}

TEST_F(SplitArchiveTest, FailureOfAnyOneOperationFailsTheArchiveAndLeavesNothing) {
  // A speed limitator hides the errors of its file until it is flushed.
  for (const int64_t speedLimit : {int64_t{0}, backupmedia::UnlimitedSize}) {
    const backupmedia::VolumeWriterOptions options{.maxVolumeSize = 150, .speedLimit = speedLimit};
    StartOver();
    ASSERT_EQ(CodesOf(WriteSplit(options, Deflated)), Codes{});
    const size_t operations = disk.operations;
    for (size_t failing = 0; failing < operations; ++failing) {
      StartOver();
      disk.failingOperation = failing;
      ASSERT_EQ(CodesOf(WriteSplit(options, Deflated)), Codes{FaultyDisk::InjectedCode}) << failing;
      ASSERT_EQ(OnDisk(), Files{}) << failing;
    }
  }
}

} // namespace
