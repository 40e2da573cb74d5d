/*
 * Compares what directory iterators report with lstat and the file system itself, on real items in
 * the fixture's temporary directory. An iterator can walk the listing, stand for one item found by
 * name or identifier, or stand for the directory. Iterators and the directory each keep their own
 * last error, so a test looks on the object that should have met the failure.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <map>

#include "core/include/file/error.h"
#include "tests/support/posix_fixture.h"

namespace {

namespace Errors = FileSystem::Errors;
namespace fs = std::filesystem;
using Common::Errors::Posix;
using Testing::Codes;
using Testing::Own;
using Testing::TakeCodes;
using Testing::WriteFile;

using PosixIterators = Testing::PosixFixture;

void ExpectAsLstat(const i_dir::iterator& item, const fs::path& path) {
  // Rounds down to whole milliseconds: 11 s and 999,999,999 ns give 11,999, and 22 s and 5,000,000
  // ns give 22,005.
  const auto milliseconds = [](timespec time) { return time.tv_sec * 1000 + time.tv_nsec / 1'000'000; };
  struct stat status {};
  ASSERT_EQ(lstat(path.c_str(), &status), 0);
  EXPECT_EQ(item.Size(), static_cast<uint64_t>(status.st_size));
  // st_blocks counts units of 512 bytes, whatever block size the file system uses.
  EXPECT_EQ(item.SizeOnDisk(), static_cast<uint64_t>(status.st_blocks) * 512);
  EXPECT_EQ(item.ModificationTime(), milliseconds(status.st_mtim));
  EXPECT_EQ(item.ChangeTime(), milliseconds(status.st_ctim));
  EXPECT_EQ(item.AccessTime(), milliseconds(status.st_atim));
  EXPECT_EQ(item.UnixMode(), status.st_mode);
  EXPECT_EQ(item.UnixOwner(), status.st_uid);
  EXPECT_EQ(item.UnixGroup(), status.st_gid);
  EXPECT_EQ(item.LinkCount(), status.st_nlink);
  EXPECT_EQ(item.InodeNumber(), status.st_ino);
}

TEST_F(PosixIterators, DescribeEveryKindOfItemAsLstatDoes) {
  // 5000 is no multiple of 512, so the size on disk can't pass for the size.
  WriteFile(temp / ".file", std::string(5000, 'x'));
  const timespec times[] = {{11, 999'999'999}, {22, 5'000'000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (temp / ".file").c_str(), times, 0), 0);
  fs::create_directory(temp / "dir");
  fs::create_symlink("dir", temp / "link");
  fs::create_symlink("../nowhere", temp / "dangling");
  ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(mknod((temp / "socket").c_str(), S_IFSOCK | 0600, 0), 0);
  std::map<std::u16string, ItemType> unseen{{u".file", ItemType::File},   {u"dir", ItemType::Directory},
                                            {u"link", ItemType::SymLink}, {u"dangling", ItemType::SymLink},
                                            {u"fifo", ItemType::Fifo},    {u"socket", ItemType::Socket}};

  const auto entry = Own(dir.GetIterator());
  for (; !entry->Failed(); entry->Next()) {
    const std::u16string name = entry->FileName();
    const fs::path path = temp / name;
    SCOPED_TRACE(path);
    // at() throws for an unknown name, and names are erased once seen, so a stray or repeated
    // entry fails the test.
    const ItemType type = unseen.at(name);
    unseen.erase(name);

    const auto byName = Own(dir.GetIterator(name.c_str()));
    // The identifier is gone when this statement ends, yet byId is used afterwards, so the
    // iterator can't lean on it.
    const auto byId = Own(dir.GetIterator(Own(entry->GetIdentifier()).get()));
    for (const i_dir::iterator* item : {entry.get(), byName.get(), byId.get()}) {
      EXPECT_EQ(item->FileType(), type);
      EXPECT_EQ(item->FileName(), name);
      EXPECT_EQ(item->IsHidden(), name == u".file");
      ExpectAsLstat(*item, path);
    }
    // Last, because reading a link changes its access time.
    for (const i_dir::iterator* item : {entry.get(), byName.get(), byName.get()}) {
      const char16_t* target = item->SymLinkTarget();
      EXPECT_EQ(target ? target : u"none", type == ItemType::SymLink ? fs::read_symlink(path).u16string() : u"none");
    }
  }
  EXPECT_THAT(unseen, testing::IsEmpty());
}

TEST_F(PosixIterators, EndOfTheListingIsAnErrorAndNamesNothing) {
  // The directory is empty, so the iterator stands at the end from the start.
  const auto entry = Own(dir.GetIterator());
  EXPECT_FALSE(dir.Failed());
  EXPECT_TRUE(entry->IsHidden());
  EXPECT_EQ(entry->UnixMode(), i_dir::iterator::Unknown);
  const Common::Error end = entry->TakeLastError();
  EXPECT_EQ(Testing::CodesOf(end), (Codes{Errors::EndOfData, Posix}));
  // No system call failed at the end, so the Posix cause carries code 0.
  EXPECT_EQ(end.Cause().NumberParam("code"), 0u);
  EXPECT_STREQ(end.StringParam("path"), (temp / "").c_str());

  EXPECT_EQ(entry->FileName(), std::u16string());
  EXPECT_FALSE(Own(entry->GetIdentifier()));
  for (const i_dir::iterator* item : {entry.get(), static_cast<i_dir::iterator*>(nullptr)}) {
    EXPECT_FALSE(Own(dir.OpenDir(item)));
    EXPECT_STREQ(dir.LastError().Tag().function, "GetPath");
    EXPECT_EQ(TakeCodes(dir), Codes{Errors::OpenFailed});
  }
  EXPECT_EQ(entry->SizeOnDisk(), 0u);
  EXPECT_EQ(TakeCodes(*entry), Codes{Errors::ReadFailed});
}

TEST_F(PosixIterators, ListingReadsTheStatusAnewAndASelfIteratorKeepsIt) {
  WriteFile(temp / "f", "abc");
  const auto entry = Own(dir.GetIterator());
  // Found by name, this one keeps the status it has already read, while the listing's iterator
  // asks again: after the removal their sizes are 3 and 0.
  const auto self = Own(dir.GetIterator(u"f"));
  EXPECT_EQ(entry->Size(), 3u);
  fs::remove(temp / "f");

  EXPECT_EQ(entry->Size(), 0u);
  EXPECT_FALSE(Own(dir.OpenFile(entry.get(), LockMode::Ranges)));
  EXPECT_EQ(TakeCodes(dir), Codes{Errors::OpenFailed});
  // The reason stays on the iterator, while dir says only that the open failed.
  EXPECT_EQ(TakeCodes(*entry), (Codes{Errors::NotFound, Posix}));

  EXPECT_EQ(self->Size(), 3u);
  self->Next();
  EXPECT_EQ(TakeCodes(*self), Codes{Errors::NotSupported});
}

TEST_F(PosixIterators, DirectoryDescribesItself) {
  const auto self = Own(dir.GetSelfIterator());
  EXPECT_EQ(self->FileName(), temp.Path().filename().u16string());
  ExpectAsLstat(*self, temp.Path());
  // The root has no last path component, so its name is the slash itself.
  EXPECT_EQ(Own(posix_dir("/").GetSelfIterator())->FileName(), std::u16string(u"/"));
}

} // namespace
