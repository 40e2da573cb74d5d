/*
 * Exercises posix_dir against a temporary directory: resolving names, creating, changing and
 * removing items, and describing the file system. Operations leave their outcome in the directory,
 * and the tests read it with LastError() or take it with TakeCodes(), where an empty list means
 * success. Much of the code provokes failures and then looks at the disk through plain system
 * calls, to show that a refused operation changed nothing. The working directory, the environment
 * and the umask belong to the whole process, so tests that alter them put them back.
 */
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <functional>

#include "core/file/unix/current_dir.h"
#include "core/file/unix/file_system_type.h"
#include "core/file/unix/identifier.h"
#include "core/file/unix/time_zone.h"
#include "core/include/file/error.h"
#include "tests/support/item_swapper.h"
#include "tests/support/posix_fixture.h"
#include "tests/support/trace_log.h"

namespace {

namespace Errors = FileSystem::Errors;
namespace fs = std::filesystem;
using Common::Errors::Posix;
using Testing::Codes;
using testing::ElementsAre;
using Testing::ListDirectory;
using Testing::Own;
using Testing::TakeCodes;
using Testing::WriteFile;

// Sets or removes an environment variable for a scope.
class ScopedVariable {
public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied, because setenv may invalidate what getenv returned. An unset
    // variable leaves previous_ empty, which is not the same as an empty value, and is unset again
    // at the end.
    if (const char* previous = std::getenv(name))
      previous_ = previous;
    Set(value);
  }
  ~ScopedVariable() { Set(previous_ ? previous_->c_str() : nullptr); }

private:
  void Set(const char* value) {
    value ? setenv(name_, value, 1) : unsetenv(name_);
    // Makes the C library read TZ again; for other variables it changes nothing.
    tzset();
  }

  const char* name_;
  std::optional<std::string> previous_;
};

// Takes ownership of the directory it is given and lets it go once the path is read.
std::u16string PathOf(i_dir* opened) { return opened ? Own(opened)->GetDirPath() : u"none"; }

class PosixDir : public Testing::PosixFixture {
protected:
  ~PosixDir() override { umask(mask_); }

  // Uses lstat, so a symbolic link is described itself and not its target.
  struct stat StatusOf(const char* name) const {
    struct stat status {};
    EXPECT_EQ(lstat((temp / name).c_str(), &status), 0) << name;
    return status;
  }

  void SetTimes(const char16_t* name) {
    // Times are in milliseconds: 2500 has to arrive as 2 s and 500,000,000 ns.
    SetItemTimesRequest request{.name = name, .modificationTime = 2500, .creationTime = 1, .accessTime = 7000};
    dir.IOCTL(&request);
  }

private:
  // With no mask in force, a created item shows exactly the mode that was asked for. Under 022, a
  // directory wrongly made with 0777 would still come out as the expected 0755.
  const mode_t mask_ = umask(0);
};

TEST_F(PosixDir, ResolvesNamesByTheirTextAlone) {
  // The directory does not exist, so nothing here can depend on a lookup. In "a/./b//../c/" the
  // dot and the empty part vanish and ".." takes away b, which leaves a/c/. Going up from the root
  // stays at the root.
  posix_dir base("/no/such");
  EXPECT_EQ(PathOf(base.OpenDir(u"a/./b//../c/")), u"/no/such/a/c/");
  EXPECT_EQ(PathOf(base.OpenDir(u"/other")), u"/other/");
  EXPECT_EQ(PathOf(base.OpenDir(u"../../..")), u"/");
  EXPECT_EQ(PathOf(base.OpenDir(u"")), u"/no/such/");
  EXPECT_EQ(PathOf(base.Clone()), u"/no/such/");

  const struct {
    const char16_t* path;
    std::u16string parent;
    std::u16string rest;
  } cases[] = {{u"a", u"/no/such/", u"a"},
               {u"a/b/c", u"/no/such/a/b/", u"c"},
               {u"/a", u"/", u"a"},
               {u"a/", u"/no/such/a/", u""},
               {u"\xD800/a", u"none", u"\xD800/a"}};
  // Copied, because OpenParentDir moves the pointer on to the last part of the path: "a/b/c" opens
  // a/b/ and leaves "c". If the parent's name cannot be converted, the result is null and the
  // pointer stays where it was.
  for (auto test : cases) {
    EXPECT_EQ(PathOf(dynamic_cast<i_dir*>(static_cast<o_dir&>(base).OpenParentDir(&test.path))), test.parent);
    EXPECT_EQ(test.path, test.rest);
  }
}

TEST_F(PosixDir, ComparesLocationsAndIdentifiers) {
  const auto compare = [](const char* left, const char* right) {
    const posix_dir other(right);
    return posix_dir(left).CompareLocation(&other);
  };
  EXPECT_EQ(compare("/tmp", "/tmp"), DirLocation::Same);
  // The result tells where the argument lies as seen from the object. A common beginning is not
  // enough: /tmpx starts with /tmp, but not at a separator.
  EXPECT_EQ(compare("/tmp", "/tmp/a"), DirLocation::Below);
  EXPECT_EQ(compare("/", "/etc"), DirLocation::Below);
  EXPECT_EQ(compare("/tmp", "/tmpx"), DirLocation::Unrelated);
  EXPECT_EQ(compare("/tmp/a", "/tmp"), DirLocation::Unrelated);
  EXPECT_EQ(dir.CompareLocation(nullptr), DirLocation::Unrelated);

  // The byte 0x7A sorts before 0xE9 when bytes count as unsigned. As a signed char, E9 would be
  // -23 and the order would turn round. A null identifier compares equal to one without a name.
  const the_identifier nameless, low(u"z", "z"), high(u"\xF8E9", "\xE9");
  EXPECT_LT(dir.CompareIdentifiers(&low, &high), 0);
  EXPECT_GT(dir.CompareIdentifiers(&low, &nameless), 0);
  EXPECT_EQ(dir.CompareIdentifiers(nullptr, &nameless), 0);
}

TEST_F(PosixDir, OpensSpecialDirectoriesByNumber) {
  // Ends in a slash, which must not be doubled in the resulting path.
  const ScopedVariable home("HOME", "/home/someone/");
  const std::pair<uint32_t, std::u16string> cases[] = {{143, u"/var/lib/"},      {144, u"/home/someone/"},
                                                       {145, u"/home/someone/"}, {149, u"/tmp/"},
                                                       {156, u"/var/log/"},      {146, u"none"}};
  for (const auto& [number, path] : cases)
    EXPECT_EQ(PathOf(dir.OpenSpecialDir(SpecialDir{number})), path);
  // The one error left is that of the last number, 146.
  EXPECT_EQ(TakeCodes(dir), Codes{Errors::NotSupported});

  for (const char* value : {"relative/home", static_cast<const char*>(nullptr)}) {
    // Hides the outer value for one round and puts it back before the next. The null pointer
    // removes HOME altogether.
    const ScopedVariable unusable("HOME", value);
    EXPECT_FALSE(Own(dir.OpenSpecialDir(SpecialDir::Home)));
    EXPECT_EQ(TakeCodes(dir), Codes{Errors::OpenFailed});
  }
}

TEST_F(PosixDir, CurrentDirIsTheOneOfTheFirstCall) {
  const fs::path working = fs::current_path();
  // Built before the working directory moves, so it goes on naming the old place.
  const posix_dir expected(working.string());
  EXPECT_EQ(OpenCurrentDir()->CompareLocation(&expected), DirLocation::Same);
  fs::current_path(temp.Path());
  EXPECT_EQ(OpenCurrentDir()->CompareLocation(&expected), DirLocation::Same);
  // The directory is shared by the whole process, and the temporary one is about to go.
  fs::current_path(working);
}

TEST(TimeZone, BiasIsNegativeEastOfGreenwich) {
  // In TZ the sign counts westward, so -1:30 is an hour and a half ahead of UTC. The bias has the
  // same sign: -90 minutes, or -5,400,000 ms.
  const ScopedVariable zone("TZ", "EAST-1:30");
  EXPECT_EQ(GetTimeZoneBias(), -90 * 60 * 1000);
}

TEST_F(PosixDir, CreatesChangesAndRemovesItems) {
  const AccessRights ownerOnly{.mode = 0700};
  EXPECT_TRUE(Own(dir.Create(u"file", LockMode::WholeFile, nullptr)));
  EXPECT_TRUE(Own(dir.Create(u"private file", LockMode::WholeFile, &ownerOnly)));
  dir.CreateDir(u"dir", nullptr);
  dir.CreateDir(u"private dir", &ownerOnly);
  // The item type decides what is made. The directory bit in the mode must be dropped and 0640
  // kept.
  dir.CreateDeviceNode(u"fifo", ItemType::Fifo, S_IFDIR | 0640, 0, 0);
  dir.CreateHardLink(u"dir/hard", u"file");
  dir.CreateSymLink(u"soft", u"dir/../file");
  const std::pair<const char*, mode_t> modes[] = {{"file", S_IFREG | 0644},
                                                  {"private file", S_IFREG | 0700},
                                                  {"dir", S_IFDIR | 0755},
                                                  {"private dir", S_IFDIR | 0700},
                                                  {"fifo", S_IFIFO | 0640}};
  for (const auto& [name, mode] : modes)
    EXPECT_EQ(StatusOf(name).st_mode, mode) << name;
  // The target is stored as given; unlike a name to be opened, it is not resolved.
  EXPECT_EQ(fs::read_symlink(temp / "soft"), "dir/../file");

  dir.SetAccessRights(u"dir/hard", &ownerOnly);
  SetTimes(u"dir/hard");
  // Both names lead to one inode, so changes made through the hard link show up here.
  EXPECT_EQ(StatusOf("file").st_mode, S_IFREG | 0700u);
  EXPECT_THAT(StatusOf("file").st_mtim, testing::FieldsAre(2, 500'000'000));
  EXPECT_THAT(StatusOf("file").st_atim, testing::FieldsAre(7, 0));

  dir.Rename(u"dir/hard", u"moved");
  // Works because the rename has just moved the last item out of the directory.
  dir.RemoveDir(u"dir");
  // The missing part is cancelled by the text that follows it and never looked up. The link goes,
  // while the file it points to stays, as the listing shows.
  dir.Remove(u"missing/../soft");
  EXPECT_EQ(TakeCodes(dir), Codes{});
  EXPECT_THAT(ListDirectory(temp.Path()), ElementsAre("fifo", "file", "moved", "private dir", "private file"));
}

TEST_F(PosixDir, MakesDevicesAndGivesLinksAway) {
  // Both numbers are too large for eight bits, so a device number packed in the old 16-bit way
  // would not survive.
  dir.CreateDeviceNode(u"device", ItemType::BlockDevice, 0600, 259, 70000);
  if (dir.LastError().Code() == Errors::AccessDenied)
    GTEST_SKIP() << "Needs root.";
  const auto device = Own(dir.GetIterator(u"device"));
  EXPECT_EQ(StatusOf("device").st_rdev, makedev(259, 70000));
  EXPECT_EQ(device->FileType(), ItemType::BlockDevice);
  EXPECT_EQ(device->DeviceMajor(), 259u);
  EXPECT_EQ(device->DeviceMinor(), 70000u);

  dir.CreateSymLink(u"link", u"device");
  dir.SetUnixOwner(u"link", 12, 34);
  EXPECT_EQ(StatusOf("link").st_uid, 12u);
  EXPECT_EQ(StatusOf("link").st_gid, 34u);
  // The owner was set on the link and must not have reached the device behind it.
  EXPECT_EQ(StatusOf("device").st_uid, geteuid());
}

TEST_F(PosixDir, FailuresCarryTheCodeThePathsAndErrno) {
  WriteFile(temp / "f", "");
  fs::create_directories(temp / "d/full");
  const struct {
    const char* operation;
    std::function<void()> call;
    uint32_t code;
    int errnum;
    // The names are relative to the temporary directory. With one entry the error calls its path
    // "path"; with two they are "path1" and "path2", in the order of the arguments.
    std::vector<std::string> names;
  } cases[] = {
      {"Open", [&] { Own(dir.OpenFile(u"no", LockMode::WholeFile)); }, Errors::NotFound, ENOENT, {"no"}},
      {"Open", [&] { Own(dir.OpenFile(u"d", LockMode::Ranges, ForWriting{})); }, Errors::OpenFailed, EISDIR, {"d"}},
      {"Open", [&] { Own(dir.Create(u"no/f", LockMode::WholeFile, nullptr)); }, Errors::NotFound, ENOENT, {"no/f"}},
      {"DoStat", [&] { Own(dir.GetIterator(u"f/x")); }, Errors::ReadFailed, ENOTDIR, {"f/x"}},
      {"Remove", [&] { dir.Remove(u"d"); }, Errors::RemoveFailed, EISDIR, {"d"}},
      {"RemoveDir", [&] { dir.RemoveDir(u"d"); }, Errors::RemoveFailed, ENOTEMPTY, {"d"}},
      {"Rename", [&] { dir.Rename(u"f", u"d"); }, Errors::RenameFailed, EISDIR, {"f", "d"}},
      {"CreateDir", [&] { dir.CreateDir(u"d", nullptr); }, Errors::AlreadyExists, EEXIST, {"d"}},
      {"CreateDeviceNode",
       [&] { dir.CreateDeviceNode(u"f/x", ItemType::Fifo, 0, 0, 0); },
       Errors::CreateFailed,
       ENOTDIR,
       {"f/x"}},
      {"CreateHardLink", [&] { dir.CreateHardLink(u"new", u"no"); }, Errors::NotFound, ENOENT, {"new", "no"}},
      {"SetUnixOwner", [&] { dir.SetUnixOwner(u"f/x", 0, 0); }, Errors::AccessDenied, ENOTDIR, {"f/x"}},
      {"SetUnixPermissions", [&] { dir.SetUnixPermissions(u"f/x", 0); }, Errors::ReadFailed, ENOTDIR, {"f/x"}},
      {"IOCTL", [&] { SetTimes(u"no"); }, Errors::NotFound, ENOENT, {"no"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.operation);
    test.call();
    const Common::Error& error = dir.LastError();
    EXPECT_EQ(Testing::CodesOf(error), (Codes{test.code, Posix}));
    // Names the function that met the failure, which may lie beneath the one called: Create
    // reports "Open", and GetIterator reports "DoStat".
    EXPECT_STREQ(error.Tag().function, test.operation);
    EXPECT_EQ(error.Cause().NumberParam("code"), static_cast<uint64_t>(test.errnum));
    EXPECT_STREQ(error.StringParam(test.names.size() == 1 ? "path" : "path1"), (temp / test.names[0]).c_str());
    EXPECT_STREQ(error.StringParam("path2"), test.names.size() == 1 ? nullptr : (temp / test.names[1]).c_str());
  }
  // Earlier failures do not stick: the next operation runs and leaves the directory without an
  // error.
  dir.Remove(u"f");
  EXPECT_FALSE(dir.Failed());

  // Opening looks at nothing on disk, so a missing directory is noticed when it is first used.
  const auto missing = Own(dir.OpenDir(u"no"));
  EXPECT_FALSE(Own(missing->GetIterator()));
  EXPECT_EQ(TakeCodes(*missing), (Codes{Errors::NotFound, Posix}));
  // Starts at 1 to show that a failure sets the sizes to zero and does not leave them as they
  // were.
  uint64_t size = 1;
  missing->GetDriveSize(&size, &size, &size);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(TakeCodes(*missing), (Codes{Errors::NotFound, Posix}));
}

// The directory is empty, so an operation that fell on it in place of the named item would succeed.
TEST_F(PosixDir, NameThatCannotBeConvertedTouchesNothing) {
  const char16_t* const bad = u"a\xD800";
  // A place beside the directory, where a rename of the directory itself could succeed. A target
  // within it would be refused by the system, and the mistake would stay hidden.
  const std::u16string elsewhere = temp.Path().u16string() + u"-moved";
  const struct stat before = StatusOf(".");
  const std::pair<std::function<void()>, Codes> cases[] = {
      {[&] { Own(dir.OpenFile(bad, LockMode::Ranges)); }, {Errors::OpenFailed}},
      {[&] { Own(dir.Create(bad, LockMode::Ranges, nullptr)); }, {Errors::CreateFailed, Errors::OpenFailed}},
      {[&] { Own(dir.OpenDir(bad)); }, {Errors::OpenFailed}},
      {[&] { Own(dir.GetIterator(bad)); }, {Errors::OpenFailed}},
      {[&] { dir.Remove(bad); }, {Errors::RemoveFailed}},
      {[&] { dir.RemoveDir(bad); }, {Errors::RemoveFailed}},
      {[&] { dir.Rename(bad, elsewhere.c_str()); }, {Errors::RenameFailed}},
      {[&] { dir.Rename(u".", bad); }, {Errors::RenameFailed}},
      {[&] { dir.CreateDir(bad, nullptr); }, {Errors::CreateFailed}},
      {[&] { dir.CreateDeviceNode(bad, ItemType::Fifo, 0600, 0, 0); }, {Errors::CreateFailed}},
      {[&] { dir.CreateHardLink(u"link", bad); }, {Errors::CreateFailed}},
      {[&] { dir.CreateSymLink(u"link", bad); }, {Errors::CreateFailed}},
      {[&] { dir.SetUnixPermissions(bad, 0777); }, {Errors::OpenFailed}},
      {[&] { dir.SetUnixOwner(bad, geteuid(), getegid()); }, {Errors::OpenFailed}},
      {[&] { SetTimes(bad); }, {Errors::OpenFailed}},
  };
  for (const auto& test : cases) {
    test.first();
    // No Posix cause appears in these lists, because the operation ends before a system call has
    // failed.
    EXPECT_EQ(TakeCodes(dir), test.second) << "case " << &test - cases;
  }
  // The change time moves even when chmod or chown sets the values already there, so it also
  // betrays a call that left owner and mode equal.
  EXPECT_THAT(StatusOf(".").st_ctim, testing::FieldsAre(before.st_ctim.tv_sec, before.st_ctim.tv_nsec));
}

TEST_F(PosixDir, RefusedChangesLeaveTheItemAlone) {
  WriteFile(temp / "f", "");
  fs::create_symlink("f", temp / "link");
  // Describes the link's target, which the refused calls on the link must not reach.
  const struct stat before = StatusOf("f");

  dir.SetUnixPermissions(u"link", 0);
  EXPECT_EQ(TakeCodes(dir), Codes{Errors::NotSupported});
  SetTimes(u"link");
  EXPECT_EQ(TakeCodes(dir), Codes{Errors::NotSupported});
  dir.SetAccessRights(u"f", nullptr);
  EXPECT_EQ(TakeCodes(dir), Codes{Errors::WriteFailed});
  // Missing access rights also raise an assertion, which is taken here.
  EXPECT_THAT(Testing::TakeAssertions(), ElementsAre(testing::HasSubstr("Access")));
  // A device node can be neither a link nor a directory, nor a kind outside the known ones.
  for (const ItemType kind : {ItemType::SymLink, ItemType{6}, ItemType::Directory}) {
    dir.CreateDeviceNode(u"node", kind, 0600, 0, 0);
    EXPECT_EQ(TakeCodes(dir), Codes{Errors::CreateFailed});
  }
  EXPECT_EQ(StatusOf("f").st_mode, before.st_mode);
  EXPECT_EQ(StatusOf("f").st_mtime, before.st_mtime);
}

TEST_F(PosixDir, ChangesByNameNeverReachThroughASwappedInLink) {
  const Testing::ItemSwapper swapper(temp.Path(), "item");
  size_t changed = 0; // Calls that did reach an item: refusing every one would prove nothing.
  swapper.RunRounds(30'000, std::chrono::seconds(3), [&] {
    dir.SetUnixPermissions(u"item", 0604);
    // The result is read after each call, before the next one can replace it. A refusal is
    // expected whenever the name stands for a link at that moment.
    changed += !dir.LastError().Failed();
    SetTimes(u"item");
    changed += !dir.LastError().Failed();
    dir.SetUnixOwner(u"item", geteuid(), getegid());
  });
  EXPECT_GT(changed, 0u);
  swapper.ExpectOutsideUntouched();
}

// Hands out no iterators, in place of an allocation that fails.
class ForgetfulDir final : public posix_dir {
public:
  using posix_dir::posix_dir;

protected:
  iterator* CreateIterator(const char*, DirStream) override { return nullptr; }
  self_iterator* CreateSelfIterator(const char*) override { return nullptr; }
};

TEST_F(PosixDir, AnIteratorThatCannotBeMadeIsALackOfMemory) {
  // The file has to exist, or the lookup by name would fail before an iterator is asked for.
  WriteFile(temp / "f", "");
  ForgetfulDir forgetful(temp.Path().string());
  const std::pair<const char*, std::function<i_dir::iterator*()>> cases[] = {
      {"GetIterator", [&] { return forgetful.GetIterator(); }},
      {"GetIterator", [&] { return forgetful.GetIterator(u"f"); }},
      {"GetSelfIterator", [&] { return forgetful.GetSelfIterator(); }},
  };
  for (const auto& [function, call] : cases) {
    EXPECT_FALSE(Own(call())) << function;
    EXPECT_STREQ(forgetful.LastError().Tag().function, function);
    EXPECT_EQ(TakeCodes(forgetful), Codes{Errors::OutOfMemory}) << function;
  }
}

TEST_F(PosixDir, DescribesTheFileSystemThatHoldsIt) {
  struct statvfs expected {};
  ASSERT_EQ(statvfs(temp.Path().c_str(), &expected), 0);
  uint64_t total = 0, free = 0, available = 0;
  dir.GetDriveSize(&total, &free, &available);
  EXPECT_EQ(total, expected.f_blocks * expected.f_bsize);
  // Free space may change between the two queries, so just the order is checked: blocks kept for
  // root count as free but not as available.
  EXPECT_TRUE(available > 0 && available <= free && free <= total);

  GetFileSystemTypeRequest type;
  posix_dir("/proc").IOCTL(&type);
  EXPECT_EQ(type.name, std::u16string(u"PROCFS"));
  EXPECT_STREQ(GetFileSystemTypeName(0x958458F6), "hugetlbfs");
  // An unknown number gives an empty string, not null, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(GetFileSystemTypeName(0), "");

  // Neither a missing directory nor a file on the way hides the device.
  struct stat proc {};
  ASSERT_EQ(stat("/proc", &proc), 0);
  GetSystemPathRequest place;
  // /proc/version is a file, so the path below it cannot exist. The device comes from a part of
  // the path that can be examined, while the reported path stays complete.
  posix_dir future("/proc/version/not/yet");
  future.IOCTL(&place);
  ASSERT_EQ(TakeCodes(future), Codes{});
  EXPECT_EQ(place.path, std::u16string(u"/proc/version/not/yet/"));
  EXPECT_EQ(makedev(place.deviceMajor, place.deviceMinor), proc.st_dev);
}

} // namespace
