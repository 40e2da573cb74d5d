/*
 * Checks that a series of volume files reads as one continuous archive. The fixture writes 30
 * bytes across four volumes, and the tests compare reads, seeks and volume queries with the same
 * bytes in a string, then damage the series.
 */
#include "core/file/zip/archive_reader.h"

#include "tests/zip/volume_fixture.h"

namespace {

using namespace FileZ;
using namespace Testing;
namespace Errors = FileSystem::Errors;

// Read stores the count it achieved in size, so a short read gives a shorter string.
std::string Get(i_file& file, size_t size) {
  std::string bytes(size, '\0');
  file.Read(bytes.data(), size, &size);
  return bytes.substr(0, size);
}

class ArchiveReaderTest : public PosixFixture {
protected:
  // The volumes start at 0, 10, 10 and 15, the second being empty. There is no a.z04, so a.z05
  // must not be taken for a part of the series.
  ArchiveReaderTest() {
    std::filesystem::create_directory(temp / "v1.0");
    WriteFile(temp / "v1.0/a.z01", stream.substr(0, 10));
    WriteFile(temp / "v1.0/a.z02", "");
    WriteFile(temp / "v1.0/a.z03", stream.substr(10, 5));
    WriteFile(temp / "v1.0/a.z05", "left by an older archive");
    WriteFile(temp / "v1.0/a.zip", stream.substr(15));
  }

  std::unique_ptr<ri_file> Open(const char16_t* name = u"v1.0/a.zip") {
    return CreateMultiFileZipArchiveReader(dir, name, error);
  }

  const std::string stream = Noise(30);
  Common::Error error;
};

TEST_F(ArchiveReaderTest, EveryRangeReadsAsFromOneFile) {
  const auto reader = Open();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(CodesOf(error), Codes{});
  EXPECT_EQ(reader->GetSize(), 30U);
  EXPECT_EQ(Get(*reader, 30), stream);
  for (int64_t start = 0; start <= 30; ++start) {
    // Goes one byte past the end, where the read gives what there is and reports EndOfData.
    for (int64_t size = 0; start + size <= 31; ++size) {
      ASSERT_EQ(reader->Seek(start), start);
      ASSERT_EQ(Get(*reader, size), stream.substr(start, size));
      ASSERT_EQ(TakeCodes(*reader), start + size > 30 ? Codes{Errors::EndOfData} : Codes{});
    }
  }
  reader->Rewind();
  EXPECT_EQ(Get(*reader, 12), stream.substr(0, 12));
  // Position 12 lies in the third volume, which starts at 10.
  EXPECT_EQ(Ask<VolumeBoundsRequest>(*reader).start, 10);
  EXPECT_EQ(Ask(*reader, VolumeInfoRequest{.volume = 3}).start, 15);
  EXPECT_EQ(Ask<VolumeCountRequest>(*reader).count, 4U);
}

TEST_F(ArchiveReaderTest, PositionStaysWithinTheArchive) {
  const auto reader = Open();
  EXPECT_EQ(reader->SeekEnd(-31), 0);
  EXPECT_EQ(reader->SeekEnd(-10), 20);
  EXPECT_EQ(reader->Skip(-8), 12);
  // From 12, a skip of 19 would reach 31, beyond the 30 bytes, and INT64_MAX would overflow. Both
  // must leave the position alone.
  for (const int64_t delta : {int64_t{19}, INT64_MAX}) {
    EXPECT_EQ(reader->Skip(delta), 0);
    EXPECT_EQ(TakeCodes(*reader), Codes{Errors::SeekFailed});
  }
  EXPECT_EQ(Get(*reader, 4), stream.substr(12, 4));
}

TEST_F(ArchiveReaderTest, ShrunkenVolumeEndsTheRead) {
  const auto reader = Open();
  std::filesystem::resize_file(temp / "v1.0/a.z01", 7);
  // The read stops at the gap and does not go on with bytes of the next volume.
  EXPECT_EQ(Get(*reader, 30), stream.substr(0, 7));
  EXPECT_EQ(TakeCodes(*reader), Codes{Errors::EndOfData});
}

TEST_F(ArchiveReaderTest, VolumeThatCannotBeOpenedIsAnError) {
  EXPECT_EQ(Open(u"v1.0/b.zip"), nullptr);
  EXPECT_EQ(error.Code(), Errors::NotFound);
  // A link to itself exists but cannot be opened, which must be told apart from a missing a.z04,
  // where the series simply ends.
  std::filesystem::create_symlink("a.z04", temp / "v1.0/a.z04");
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(error.Code(), Errors::OpenFailed);
}

} // namespace
