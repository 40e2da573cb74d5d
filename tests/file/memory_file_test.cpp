#include "core/file/memory_file.h"

#include <sys/resource.h>

#include "core/include/file/error.h"
#include "tests/support/posix_fixture.h"

namespace {

using namespace FileSystem;
using namespace std::string_literals;
using Testing::Codes;
using Testing::TakeCodes;

constexpr bool Sanitized = !std::string_view(SANITIZERS).empty();

class MemoryFile : public testing::Test {
protected:
  static constexpr int64_t MaxSize = Common::MemoryFile::MaxSize;

  size_t WriteAt(int64_t position, std::string_view bytes) {
    size_t written = SIZE_MAX;
    file->Seek(position);
    file->Write(bytes.data(), bytes.size(), &written);
    return written;
  }

  std::string ReadAt(int64_t position) {
    char buffer[64];
    size_t read = SIZE_MAX;
    file->Seek(position);
    file->Read(buffer, sizeof buffer, &read);
    return {buffer, read};
  }

  const std::unique_ptr<Common::MemoryFile> file = Common::CreateMemoryFile();
};

TEST_F(MemoryFile, OverwritesExtendsAndFillsGapsWithZeros) {
  EXPECT_EQ(file->GetData(), nullptr);
  WriteAt(2, "abcd");
  WriteAt(5, "XYZ");
  WriteAt(1, "-");
  EXPECT_EQ(ReadAt(0), "\0-abcXYZ"s);
  EXPECT_EQ(file->SeekEnd(-1), 7);

  // What was cut off must not show through the gap.
  file->Truncate(3);
  file->Write("!", 1);
  file->Truncate(9);
  EXPECT_EQ(file->Skip(0), 8);
  EXPECT_EQ(ReadAt(0), "\0-a\0\0\0\0!\0"s);
  EXPECT_FALSE(file->Failed());
}

TEST_F(MemoryFile, PositionsOutsideTheLimitsTransferNothing) {
  WriteAt(0, "abc");
  for (const int64_t position : {int64_t{-1}, INT64_MIN, MaxSize, INT64_MAX}) {
    EXPECT_EQ(ReadAt(position), "") << position;
    EXPECT_EQ(WriteAt(position, "x"), 0u) << position;
  }
  EXPECT_EQ(file->Skip(1), INT64_MIN);
  EXPECT_EQ(file->GetSize(), 3u);
  EXPECT_FALSE(file->Failed());
}

TEST_F(MemoryFile, DoesNothingUntilItsErrorIsTaken) {
  WriteAt(0, "abc");
  file->Truncate(MaxSize + 1);
  file->Truncate(0);
  EXPECT_EQ(WriteAt(0, "x"), 0u);
  EXPECT_EQ(ReadAt(0), "");
  EXPECT_EQ(TakeCodes(*file), Codes{Errors::WriteFailed});
  EXPECT_EQ(ReadAt(0), "abc");
}

TEST_F(MemoryFile, WriteStopsAtTheSizeLimit) {
  if (Sanitized)
    GTEST_SKIP() << "A sanitizer's shadow of a full file may take several gigabytes.";
  EXPECT_EQ(WriteAt(MaxSize - 2, "abcd"), 2u);
  file->Truncate(MaxSize);
  EXPECT_EQ(ReadAt(MaxSize - 3), "\0ab"s);
  EXPECT_FALSE(file->Failed());
}

TEST_F(MemoryFile, LackOfMemoryIsAnErrorAndChangesNothing) {
  if (Sanitized)
    GTEST_SKIP() << "A sanitizer ends the process when memory runs out.";
  WriteAt(0, "abc");
  rlimit usual{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &usual), 0);
  const rlimit tight{MaxSize / 2, usual.rlim_max};
  setrlimit(RLIMIT_AS, &tight);
  const size_t written = WriteAt(MaxSize - 1, "x");
  setrlimit(RLIMIT_AS, &usual);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(TakeCodes(*file), Codes{Errors::OutOfMemory});
  EXPECT_EQ(file->Skip(0), MaxSize - 1);
  EXPECT_EQ(ReadAt(0), "abc");
}

TEST_F(MemoryFile, AppendingSeldomMovesTheContent) {
  int moves = 0;
  for (int i = 0; i < 200'000; ++i) {
    const uint8_t* before = file->GetData();
    file->Write("one line\r\n", 10);
    moves += file->GetData() != before;
  }
  EXPECT_EQ(file->GetSize(), 2'000'000u);
  EXPECT_LE(moves, 20);
}

} // namespace
