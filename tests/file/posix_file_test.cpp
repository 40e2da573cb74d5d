/*
 * Opens files through a posix_dir and checks reading, writing, positions, locks and the IOCTL
 * requests. The fixture puts seven bytes, "content", into one file, and most tests compare what is
 * on disk afterwards with that text. A file keeps its first error until TakeCodes() takes it, so
 * the tests take the codes before going on with the same file. Where a request depends on the file
 * system or on root, the test is skipped.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <thread>

#include "core/common/unix/safe_close.h"
#include "core/include/file/error.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/posix_fixture.h"

namespace {

namespace Errors = FileSystem::Errors;
using namespace std::string_literals;
using Common::Errors::Posix;
using Testing::Codes;
using Testing::Own;
using Testing::ReadFile;
using Testing::TakeCodes;
using Testing::WriteFile;

class PosixFile : public Testing::PosixFixture {
protected:
  PosixFile() { WriteFile(path, "content"); }

  auto OpenForUpdate(LockMode lockMode = LockMode::WholeFile) { return Own(dir.OpenFile(u"f", lockMode, ForUpdate{})); }

  const std::filesystem::path path = temp / "f";
};

TEST_F(PosixFile, ReadsWritesAndPositions) {
  // Creating over the existing file empties it, hence the size of 0 on the next line.
  const auto file = Own(dir.Create(u"f", LockMode::WholeFile, nullptr));
  EXPECT_EQ(file->GetSize(), 0u);
  file->Write("abcdef", 6);
  // Six bytes plus 2 gives position 8, and the gap will read as zeros. Three more bytes end at 11,
  // and truncating to 10 cuts off the z but leaves the position at 11. Skipping back 7 therefore
  // gives 4, from where six bytes remain.
  EXPECT_EQ(file->SeekEnd(2), 8);
  file->Write("xyz", 3);
  file->Truncate(10);
  file->Flush();
  EXPECT_EQ(file->Skip(-7), 4);
  EXPECT_EQ(file->GetSize(), 10u);

  char buffer[16];
  size_t read = 0;
  file->Read(buffer, sizeof buffer, &read);
  EXPECT_EQ(std::string(buffer, read), "ef\0\0xy"s);
  EXPECT_EQ(TakeCodes(*file), Codes{});
  EXPECT_EQ(ReadFile(path), "abcdef\0\0xy"s);
  EXPECT_EQ(fcntl(dynamic_cast<posix_file&>(*file).GetDescriptor(), F_GETFD), FD_CLOEXEC);
}

TEST_F(PosixFile, KeepsItsFirstErrorAndOnlyPositioningGoesOn) {
  const auto file = OpenForUpdate();
  // The position stays at 0 and the error is kept, so the write, the truncation and the append
  // request that follow have no effect.
  EXPECT_EQ(file->Seek(-1), 0);
  file->Write("x", 1);
  file->Truncate(0);
  IoctlRequest append{IoctlCode::SetAppendMode};
  file->IOCTL(&append);
  EXPECT_EQ(file->SeekEnd(-1), 6);
  EXPECT_EQ(TakeCodes(*file), (Codes{Errors::SeekFailed, Posix}));

  // Taking the error has made the file usable again. The byte replaces the one at position 6,
  // which also proves that append mode was never set; otherwise it would have been added at the
  // end.
  file->Write("T", 1);
  EXPECT_EQ(ReadFile(path), "contenT");
}

// A descriptor that refuses to seek, from the end too, but tells its size.
TEST_F(PosixFile, SeekingFromTheEndByTheSizeStartsAfresh) {
  // With O_PATH, lseek fails but fstat still works.
  const Common::Descriptor unseekable(open(path.c_str(), O_PATH | O_CLOEXEC));
  ASSERT_TRUE(unseekable.IsOpen());
  posix_base_file file(unseekable.Get());
  // SeekEnd has to drop this older error, so what is left must come from the seek.
  file.StoreError(Testing::SomeError(Errors::ReadFailed));
  EXPECT_EQ(file.SeekEnd(0), 0);
  EXPECT_STREQ(file.LastError().Tag().function, "Seek");
  EXPECT_EQ(TakeCodes(file), (Codes{Errors::SeekFailed, Posix}));
}

TEST_F(PosixFile, TransfersAgainstTheAccessModeFail) {
  char byte = 0;
  const auto readOnly = Own(dir.OpenFile(u"f", LockMode::Ranges));
  // The object behind the reading interface has the writing one as well, so the cast gets past the
  // types and the refusal must come from the descriptor.
  dynamic_cast<o_file&>(*readOnly).Write(&byte, 1);
  EXPECT_EQ(TakeCodes(*readOnly), (Codes{Errors::WriteFailed, Posix}));

  const auto writeOnly = Own(dir.OpenFile(u"f", LockMode::Ranges, ForWriting{}));
  dynamic_cast<i_file&>(*writeOnly).Read(&byte, 1);
  EXPECT_EQ(TakeCodes(*writeOnly), (Codes{Errors::ReadFailed, Posix}));
  EXPECT_EQ(ReadFile(path), "content");
}

TEST_F(PosixFile, TheFormOfTheOpenChoosesTheAccessHoweverTheItemIsNamed) {
  const auto accessOf = [](file_object* opened) {
    // The file is closed before the next open, whose whole-file lock would otherwise meet this
    // one's. A failed open gives -1, which equals none of the access modes.
    return opened ? fcntl(dynamic_cast<posix_file&>(*Own(opened)).GetDescriptor(), F_GETFL) & O_ACCMODE : -1;
  };
  const auto expectEveryForm = [&](const auto* item) {
    EXPECT_EQ(accessOf(dir.OpenFile(item, LockMode::WholeFile)), O_RDONLY);
    EXPECT_EQ(accessOf(dir.OpenFile(item, LockMode::WholeFile, ForWriting{})), O_WRONLY);
    EXPECT_EQ(accessOf(dir.OpenFile(item, LockMode::WholeFile, ForUpdate{})), O_RDWR);
  };
  const auto entry = Own(dir.GetIterator());
  expectEveryForm(u"f");
  expectEveryForm(entry.get());
  expectEveryForm(Own(entry->GetIdentifier()).get());
  EXPECT_EQ(ReadFile(path), "content");

  const auto writingSide = Own(static_cast<o_dir&>(dir).OpenDir(u"."));
  EXPECT_EQ(accessOf(writingSide->OpenFile(u"f", LockMode::WholeFile, ForWriting{})), O_WRONLY);
  EXPECT_EQ(accessOf(writingSide->Create(u"f", LockMode::WholeFile, nullptr)), O_RDWR);
  // Creating empties the file, whereas opening it for writing just before did not have to.
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(PosixFile, LockedFileRefusesASecondHolderAndKeepsItsContent) {
  const Codes refused{Errors::AccessDenied, Errors::LockFailed, Posix};
  {
    const auto reader = Own(dir.OpenFile(u"f", LockMode::WholeFile));
    // Two readers share the lock, but creating wants the file for itself.
    EXPECT_TRUE(Own(dir.OpenFile(u"f", LockMode::WholeFile)));
    EXPECT_FALSE(Own(dir.Create(u"f", LockMode::WholeFile, nullptr)));
    EXPECT_EQ(TakeCodes(dir), refused);
  }
  const auto writer = OpenForUpdate();
  ASSERT_TRUE(writer);
  // Unlocking ranges must not give up the lock on the whole file, as the refused open after it
  // shows.
  writer->Unlock(0, 0);
  EXPECT_FALSE(Own(dir.OpenFile(u"f", LockMode::WholeFile)));
  EXPECT_EQ(TakeCodes(dir), refused);
  // The refused Create has not emptied the file, so the lock must come before the truncation.
  EXPECT_EQ(ReadFile(path), "content");

  // Opened for range locks, the file is not held as a whole, so the writer's lock does not stand
  // in the way.
  EXPECT_TRUE(Own(dir.Create(u"f", LockMode::Ranges, nullptr)));
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(PosixFile, RangeLocksConflictOnlyWhereTheyOverlap) {
  // Both files belong to one process and still conflict, so the locks go with the open file and
  // not with the process.
  const auto first = OpenForUpdate(LockMode::Ranges);
  const auto second = OpenForUpdate(LockMode::Ranges);
  first->LockShared(0, 4, false);
  // A length of 0 reaches to the end and beyond, so byte 1000 is taken too. Bytes 4 to 9 stay free
  // for the other file.
  first->LockExclusive(10, 0, false);
  second->LockShared(0, 4, false);
  second->LockExclusive(4, 6, false);
  EXPECT_EQ(TakeCodes(*second), Codes{});
  second->LockShared(1000, 1, false);
  EXPECT_EQ(TakeCodes(*second), (Codes{Errors::LockFailed, Posix}));

  // Waits for the whole file, where its own earlier locks do not count against it. The outcome is
  // the same whether the other file unlocks before or after this thread starts to wait.
  std::thread waiter([&] { second->LockExclusive(0, 0, true); });
  first->Unlock(0, 0);
  waiter.join();
  EXPECT_EQ(TakeCodes(*first), Codes{});
  EXPECT_EQ(TakeCodes(*second), Codes{});
}

// Only a regular file is emptied. Whatever else has the name is neither followed nor opened.
TEST_F(PosixFile, CreatingOverAnythingButAFileLeavesItAlone) {
  ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(path, temp / "link");
  std::filesystem::create_directory(temp / "dir");
  const std::pair<const char16_t*, Codes> cases[] = {
      {u"fifo", {Errors::AlreadyExists, Posix}},
      {u"link", {Errors::AlreadyExists, Posix}},
      {u"dir", {Errors::CreateFailed, Errors::OpenFailed, Posix}},
  };
  for (const auto& [name, codes] : cases) {
    EXPECT_FALSE(Own(dir.Create(name, LockMode::WholeFile, nullptr)));
    EXPECT_EQ(TakeCodes(dir), codes);
  }
  EXPECT_EQ(ReadFile(path), "content");
  EXPECT_EQ(std::filesystem::status(temp / "fifo").type(), std::filesystem::file_type::fifo);
}

TEST_F(PosixFile, SizeLimitAndFullDeviceGiveAShortWrite) {
  const auto file = OpenForUpdate();
  size_t written = 0;
  {
    const Testing::FileSizeLimit limit(10);
    file->Write("0123456789abcdef", 16, &written);
  }
  // A caller that asks for the count learns of the short write from it, and no error is stored.
  // Without the count, as on the full device below, it becomes NoSpace.
  EXPECT_EQ(written, 10u);
  EXPECT_EQ(TakeCodes(*file), Codes{});

  const auto full = Own(dir.OpenFile(u"/dev/full", LockMode::Ranges, ForWriting{}));
  ASSERT_TRUE(full);
  full->Write("x", 1);
  EXPECT_EQ(TakeCodes(*full), Codes{Errors::NoSpace});
}

TEST_F(PosixFile, AppendsAndSetsTimesOnRequest) {
  const auto file = OpenForUpdate();
  IoctlRequest append{IoctlCode::SetAppendMode};
  file->IOCTL(&append);
  // The position is still 0, yet the byte goes to the end.
  file->Write("!", 1);
  EXPECT_EQ(ReadFile(path), "content!");

  SetFileTimesRequest times{.modificationTime = 1'700'000'000'123, .creationTime = 5, .accessTime = -1250};
  file->IOCTL(&times);
  EXPECT_EQ(TakeCodes(*file), Codes{});
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_THAT(status.st_mtim, testing::FieldsAre(1'700'000'000, 123'000'000));
  // Nanoseconds cannot be negative, so -1250 ms is rounded down to -2 s plus 750,000,000 ns.
  EXPECT_THAT(status.st_atim, testing::FieldsAre(-2, 750'000'000));

  // Sets a bit above the low 32, which a comparison of 32 bits would miss. The whole code has to
  // count.
  append.code = IoctlCode{MakeIoctlCode("SAMI") | uint64_t{1} << 32};
  file->IOCTL(&append);
  EXPECT_EQ(TakeCodes(*file), Codes{Errors::NotSupported});
}

TEST_F(PosixFile, SystemIoctlReportsInItsRecord) {
  const auto file = OpenForUpdate();
  int unread = 0;
  SystemIoctlRequest request{.number = FIONREAD, .argument = reinterpret_cast<uintptr_t>(&unread), .errnum = -7};
  file->IOCTL(&request);
  EXPECT_EQ(unread, 7);
  // A call that succeeds leaves errnum as the caller set it. One that fails fills it in with a
  // result of -1, and the file itself stays without an error.
  EXPECT_EQ(request.errnum, -7);

  request.number = TIOCGPGRP;
  file->IOCTL(&request);
  EXPECT_EQ(request.result, -1);
  EXPECT_EQ(request.errnum, ENOTTY);
  EXPECT_EQ(TakeCodes(*file), Codes{});
}

TEST_F(PosixFile, FlagsMakeTheRoundTrip) {
  const auto file = OpenForUpdate();
  GetFileFlagsRequest get;
  file->IOCTL(&get);
  // Adds one flag to those already there, so the others are written back unchanged.
  SetFileFlagsRequest set{.flags = get.flags | FS_NODUMP_FL};
  file->IOCTL(&set);
  if (file->Failed())
    GTEST_SKIP() << "This file system keeps no attribute flags.";
  file->IOCTL(&get);
  EXPECT_EQ(get.flags, set.flags);
}

TEST_F(PosixFile, DeallocatedRangeReadsAsZeros) {
  const auto file = OpenForUpdate();
  // Reaches far past the end, but the file must keep its seven bytes: the last three become zeros.
  DeallocateRequest request{.offset = 4, .length = 100};
  file->IOCTL(&request);
  if (file->LastError().Code() == Errors::NotSupported)
    GTEST_SKIP() << "This file system makes no holes.";
  EXPECT_EQ(ReadFile(path), "cont\0\0\0"s);
}

TEST_F(PosixFile, MapsPositionsToSectors) {
  const auto file = OpenForUpdate();
  // Growing the file leaves a hole behind the first block, and flushing gives that block its place
  // on the disk.
  file->Truncate(1 << 20);
  file->Flush();
  const auto sectorAt = [&](int64_t position) {
    GetSectorRequest request;
    file->Seek(position);
    file->IOCTL(&request);
    return request;
  };
  const GetSectorRequest first = sectorAt(0);
  if (file->Failed() || first.sector == GetSectorRequest::NotAllocated)
    GTEST_SKIP() << "Needs root, and a file system that maps blocks.";
  const GetSectorRequest second = sectorAt(600);
  // Position 600 lies in the second sector of 512 bytes, so the sector is one further on and one
  // fewer remains in the block.
  EXPECT_EQ(second.sector, first.sector + 1);
  EXPECT_EQ(second.count, first.count - 1);
  EXPECT_EQ(sectorAt(1 << 19).sector, GetSectorRequest::NotAllocated);

  // At position 0 the count covers a whole block, so this is block number 2^31, one more than a
  // signed 32-bit number can hold.
  sectorAt(static_cast<int64_t>(first.count * 512) << 31);
  EXPECT_EQ(TakeCodes(*file), Codes{Errors::NotSupported});
}

} // namespace
