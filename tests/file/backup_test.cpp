/*
 * Backs up items of real temporary directories, restores them into others, and checks the chunks,
 * the error codes and what the file system then holds. The fixture pairs a source with a target
 * directory: a backup turns an item into a list of chunks, which a test compares, damages or
 * builds by hand, and a restore plays such a list into the target. Further tests add threads that
 * swap items, directories that refuse changes, lease holders and hosts without /proc. The scripted
 * callback keeps its answer, question and counts between runs, so tests that run several cases
 * reset what they check.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "core/common/bytes.h"
#include "core/common/text_encoding.h"
#include "core/file/backup/restore_processor.h"
#include "core/file/unix/posix_dir.h"
#include "core/include/file/error_codes.h"
#include "host/runtime/settings.h"
#include "tests/support/bare_host.h"
#include "tests/support/chunk_tape.h"
#include "tests/support/item_swapper.h"
#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/trace_log.h"

namespace {

namespace fs = std::filesystem;
using namespace FileSystem::Errors;
using Common::Errors::Posix;
using namespace std::chrono_literals;
using namespace std::string_literals;
using Testing::Chunk;
using Testing::Chunks;
using Testing::Codes;
using Testing::CodesOf;
using testing::ElementsAre;
using testing::IsEmpty;
using Testing::StatusOf;
using Testing::TapeFailure;
using Answer = BackupCallback::Answer;

// Stands for the type of a backup that has no header, and serves in chunks as a size or a mode
// with every bit set.
constexpr uint32_t Unknown = 0xFFFFFFFF;
// In milliseconds since the epoch. The part below a second, 123, shows whether a time went through
// a backup and a restore without being cut to seconds.
constexpr int64_t SomeTime = 1'600'000'000'123;

// The kernel's call that changes a mode without following a link, which older kernels lack.
constexpr long Fchmodat2 = 452;

// The format is spelled out here, apart from the records that the code uses.
template <typename... Values>
std::string Pack(Values... values) {
  // Appends the raw bytes of each value in the machine's own byte order, without padding. The type
  // of an argument decides its width: a plain 0 gives four bytes, int64_t{0} gives eight, and u'a'
  // gives two. A literal of the wrong type therefore shifts everything behind it.
  return (std::string(reinterpret_cast<const char*>(&values), sizeof values) + ...);
}

// The number is cast without a check, so that tests can also build chunks of kinds that the
// restore does not know, such as 200.
Chunk MakeChunk(int kind, std::string bytes) { return {static_cast<ChunkKind>(kind), std::move(bytes)}; }

// The first field is the size of the whole header, itself included: five fields of four bytes make
// 20, and `rest` comes on top. A link to "a" has a rest of a two-byte count and two two-byte
// characters, which gives 26.
Chunk OwnedHeader(uint32_t type, uint32_t uid, uint32_t gid, uint32_t mode, const std::string& rest = {}) {
  return MakeChunk(6, Pack(static_cast<uint32_t>(20 + rest.size()), type, uid, gid, mode) + rest);
}

Chunk Header(uint32_t type, uint32_t mode, const std::string& rest = {}) {
  // The owner is the user who runs the test, so that a restore can set it without being root.
  return OwnedHeader(type, geteuid(), getegid(), mode, rest);
}

std::string Attribute(const std::string& name, const std::string& value) {
  // The size of the name counts its closing null, the size of the value has eight bytes, and the
  // value follows the null directly. For "user.a" with the value "xy" that is 2 + 8 + 7 + 2 = 19
  // bytes.
  return Pack(static_cast<uint16_t>(name.size() + 1), uint64_t{value.size()}) + name + '\0' + value;
}

// Twenty bytes: the id, four zero bytes, the size of the data in eight bytes, and the size of the
// name in bytes. The name comes next and the data after it, and `size` does not count the name.
std::string WindowsHeader(uint32_t id, int64_t size, uint32_t nameSize = 0) { return Pack(id, 0, size, nameSize); }

std::string SparseBlock(int64_t offset, const std::string& data) {
  // The size in the header covers the eight bytes of the offset as well as the data, so "cd" at
  // offset 4 is announced as 10 bytes.
  return WindowsHeader(9, static_cast<int64_t>(8 + data.size())) + Pack(offset) + data;
}

// Two full blocks and a part of one, no two alike.
std::string LongContent() {
  // The text is the counting numbers run together, "0123456789101112" and so on, so a block that
  // is lost, repeated or moved changes it.
  std::string content;
  for (int i = 0; content.size() < 40'000; ++i)
    content += std::to_string(i);
  // The last number may reach past the limit, so the text is cut to exactly 40,000 bytes: twice
  // 16,384 and 7,232 more.
  return content.substr(0, 40'000);
}

// Gives milliseconds, the unit of the times in the chunks. Anything finer is cut off, so both
// sides of a comparison have to go through here.
int64_t ModifiedAt(const fs::path& path) {
  const timespec time = StatusOf(path).st_mtim;
  return time.tv_sec * 1000 + time.tv_nsec / 1'000'000;
}

void SetSomeTime(const fs::path& path) {
  // The division splits the time into 1,600,000,000 seconds and 123 milliseconds, which become
  // 123,000,000 nanoseconds.
  const timespec time{SomeTime / 1000, SomeTime % 1000 * 1'000'000};
  // Sets the access time and the modification time alike. Without AT_SYMLINK_NOFOLLOW the call
  // would go for the target of a link, which for the links to "../nowhere" does not exist. A
  // failed ASSERT leaves this helper, not the test that called it.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), std::array{time, time}.data(), AT_SYMLINK_NOFOLLOW), 0);
}

bool SetAttribute(const fs::path& path, const char* name, const std::string& value) {
  // False tells the caller that the file system or the user's rights do not allow the attribute,
  // which lets a test skip itself. The call follows links, unlike the reading in AttributeOf.
  return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

std::string AttributeOf(const fs::path& path, const char* name) {
  char value[256];
  // Reads the attribute of a link itself, not of its target. A missing attribute gives "(none)"
  // and a present but empty one gives "", so the two stay apart. A value above 256 bytes would
  // also read as "(none)".
  const ssize_t size = lgetxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "(none)" : std::string(value, size);
}

// The names of every kind of item that this user can make in `root`, each with an owner, a mode, times and, where
// the system allows them, extended attributes.
std::vector<std::string> MakeVariedTree(const fs::path& root) {
  // Long enough for several blocks, with an empty file beside it as the other extreme.
  Testing::WriteFile(root / "file", LongContent());
  Testing::WriteFile(root / "empty", "");
  for (const char* name : {"dir", "private", "shared", "sticky"})
    fs::create_directory(root / name);
  fs::create_symlink("../nowhere", root / "link");
  // The mode given here does not matter: the table below sets the final one, which the umask
  // cannot reduce.
  EXPECT_EQ(mkfifo((root / "fifo").c_str(), 0), 0);
  EXPECT_EQ(mknod((root / "socket").c_str(), S_IFSOCK, 0), 0);
  std::vector<std::string> names{"file", "empty", "dir", "private", "shared", "sticky", "link", "fifo", "socket"};
  // Making a device takes a privilege. Without it the name stays off the list, and callers go by
  // the returned names alone.
  if (mknod((root / "char").c_str(), S_IFCHR | 0620, makedev(240, 300)) == 0)
    names.push_back("char");

  // The link has no row, since setting permissions by its name would go to its target.
  const std::pair<const char*, mode_t> modes[] = {{"file", 04762},   {"empty", 0600},   {"dir", 0751},
                                                  {"private", 0700}, {"shared", 02775}, {"sticky", 01777},
                                                  {"fifo", 0640},    {"socket", 0755},  {"char", 0620}};
  for (const auto& [name, mode] : modes) {
    // The row of the device applies only where the device could be made. The status of the name
    // itself is taken, so a link would not be followed.
    if (fs::exists(fs::symlink_status(root / name)))
      fs::permissions(root / name, fs::perms{mode});
  }
  for (const std::string& name : names) {
    // Root gives the items to a foreign owner, so that a restore which leaves the owner alone is
    // noticed. Other users cannot give items away and skip the call.
    EXPECT_TRUE(geteuid() != 0 || lchown((root / name).c_str(), 1234, 5678) == 0);
    SetSomeTime(root / name);
    // Users may give attributes to files and directories only; the trusted ones, root only, go on anything.
    lsetxattr((root / name).c_str(), "user.kind", name.data(), name.size(), 0);
    // The results are not checked. Where an attribute is refused, source and copy both read as
    // "(none)" later, and the comparison still holds.
    lsetxattr((root / name).c_str(), "trusted.kind", name.data(), name.size(), 0);
  }
  // Setting the owner takes the set-ID bits.
  fs::permissions(root / "file", fs::perms{04762});
  return names;
}

// Counts the descriptors of this process through a listing of /proc/self/fd that was opened while /proc was there.
size_t CountDescriptorsThrough(int listing) {
  // closedir closes the descriptor that the stream took over, so the stream gets a duplicate and
  // the caller's listing stays usable for the next count.
  DIR* const stream = fdopendir(dup(listing));
  EXPECT_NE(stream, nullptr);
  if (!stream)
    return 0;
  // A duplicate shares its read position with the original. Without going back, a second count
  // would start where the first one ended and find nothing.
  rewinddir(stream);
  size_t count = 0;
  while (const dirent* entry = readdir(stream))
    count += entry->d_name[0] != '.';
  closedir(stream);
  return count - 1; // The listing's own.
}

// Holds a lease on a file, as a file server does on the files that it serves, and gives it up once an open by
// anyone else has to break it. The holder is a thread of its own, told of the break by a signal.
class LeaseHolder : Common::NonCopyable {
public:
  // F_RDLCK or F_WRLCK.
  LeaseHolder(const fs::path& path, int type) {
    // The constructor returns once the thread has said whether the lease stands, so Held is
    // settled from then on. Hold must not touch `path` or `taken` after it has answered, since
    // both belong to the caller's side.
    std::promise<bool> taken;
    holder_ = std::thread([&] { Hold(path, type, taken); });
    held_ = taken.get_future().get();
  }

  // Without a break this waits until the thread's own limit of 20 seconds has passed, as the
  // thread has no other way to be told to stop.
  ~LeaseHolder() {
    if (holder_.joinable())
      holder_.join();
  }

  bool Held() const { return held_; }

  // Whether a break arrived, and the lease is given up. Waits for it.
  bool Broken() {
    // The join puts the thread's write of broken_ before the read below, which is why a plain bool
    // is enough. A second call finds the thread joined already and just returns the result.
    if (holder_.joinable())
      holder_.join();
    return broken_;
  }

private:
  // A function and not a constant, because SIGRTMIN is worked out at run time.
  static int Signal() { return SIGRTMIN + 4; }

  void Hold(const fs::path& path, int type, std::promise<bool>& taken) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, Signal());
    // Has to come before the lease is taken. A blocked signal stays pending until sigtimedwait
    // fetches it; delivered to a thread that does not block it, its default action would end the
    // process.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Linux grants a read lease only on a descriptor that is opened for reading alone, so the type
    // of the lease decides how the file is opened.
    const Common::Descriptor file(open(path.c_str(), (type == F_RDLCK ? O_RDONLY : O_RDWR) | O_CLOEXEC));
    // Sends the signal to this very thread, the one that has it blocked and waits for it. Sent to
    // the process, it could land on another thread.
    const f_owner_ex owner{F_OWNER_TID, gettid()};
    // The signal and its receiver are set before the lease, so that a break which comes at once is
    // already announced the right way. The chain stops at the first refusal, and `held` is then
    // false.
    const bool held = file.IsOpen() && fcntl(file.Get(), F_SETSIG, Signal()) == 0 &&
                      fcntl(file.Get(), F_SETOWN_EX, &owner) == 0 && fcntl(file.Get(), F_SETLEASE, type) == 0;
    taken.set_value(held);
    if (!held)
      return;
    // Bounded, so that an open that never comes does not hold the test for ever.
    const timespec limit{20, 0};
    // Gives the number of the signal, or -1 when the 20 seconds pass without one, so a timeout
    // counts as not broken.
    broken_ = sigtimedwait(&signals, nullptr, &limit) == Signal();
    // Giving up the lease lets the waiting open go on. After a timeout it merely ends the lease a
    // little before the file is closed.
    fcntl(file.Get(), F_SETLEASE, F_UNLCK);
  }

  std::thread holder_;
  bool held_ = false;
  bool broken_ = false;
};

class BackupAndRestore : public testing::Test {
protected:
  // The body runs while the members are still alive, so a descriptor that one of the directories
  // kept open between calls would be counted as well.
  ~BackupAndRestore() override { EXPECT_EQ(Testing::CountOpenDescriptors(), descriptors_); }

  // Without the inode flags, which depend on the file system.
  Chunks BackUp(const char16_t* name, uint32_t flags = 0) {
    // A null name backs up the source directory itself. A failed backup is reported but does not
    // stop the test, and the chunks written until then are returned.
    Testing::ChunkRecorder recorder;
    EXPECT_EQ(CodesOf(Testing::Backup(source_, name, {&recorder, &callback_, flags})), Codes{});
    std::erase_if(recorder.chunks, [](const Chunk& chunk) { return chunk.kind == ChunkKind::InodeFlags; });
    return recorder.chunks;
  }

  std::vector<int> KindsOf(const char16_t* name, uint32_t flags) {
    std::vector<int> kinds;
    for (const Chunk& chunk : BackUp(name, flags))
      kinds.push_back(static_cast<int>(chunk.kind));
    return kinds;
  }

  // The reason for a failure, or 0.
  uint32_t Restore(rio_dir& dir, const char16_t* name, Testing::ChunkPlayer& player, uint32_t flags = 0) {
    // The outer record says merely that the restore failed, so the code one level below is
    // returned: {RestoreFailed, Cancelled} gives Cancelled. What lies deeper is not seen here, and
    // tests that need the whole chain call Testing::Restore themselves.
    const Common::Error error = Testing::Restore(dir, name, {&player, &callback_, flags});
    EXPECT_THAT(error.Code(), testing::AnyOf(0u, RestoreFailed));
    return error.Cause().Code();
  }

  uint32_t Restore(Chunks chunks, const char16_t* name = u"item", uint32_t flags = 0) {
    // A new player for each call starts at the first chunk, so the same list can be restored again
    // and again.
    Testing::ChunkPlayer player(std::move(chunks));
    return Restore(target_, name, player, flags);
  }

  void ExpectToSurvive(const std::string& name) {
    SCOPED_TRACE(name);
    const std::u16string wideName = Common::FromUtf8(name);
    // Nothing below makes sense without a restored item, so a failure leaves the helper here.
    ASSERT_EQ(Restore(BackUp(wideName.c_str()), wideName.c_str()), 0u);
    const struct stat before = StatusOf(from_ / name);
    const struct stat after = StatusOf(to_ / name);
    // The mode includes the type of the item, so a FIFO that came back as a file fails here too.
    // The device number matters for device nodes.
    EXPECT_EQ(std::tie(after.st_mode, after.st_uid, after.st_gid, after.st_rdev),
              std::tie(before.st_mode, before.st_uid, before.st_gid, before.st_rdev));
    // The times of directories and links are left out of the comparison.
    if (!S_ISDIR(before.st_mode) && !S_ISLNK(before.st_mode)) {
      EXPECT_EQ(ModifiedAt(to_ / name), ModifiedAt(from_ / name));
    }
    // Only a file gets its extended attributes back.
    for (const char* attribute : {"user.kind", "trusted.kind"}) {
      if (S_ISREG(before.st_mode)) {
        EXPECT_EQ(AttributeOf(to_ / name, attribute), AttributeOf(from_ / name, attribute)) << attribute;
      }
    }
  }

  // Has to stay the first member: members are set up in the order of their declaration, so this
  // count is taken before the directories and the callback exist.
  const size_t descriptors_ = Testing::CountOpenDescriptors();
  const Testing::TemporaryDirectory from_;
  const Testing::TemporaryDirectory to_;
  posix_dir source_{from_.Path()};
  posix_dir target_{to_.Path()};
  Testing::ScriptedCallback callback_;
};

TEST_F(BackupAndRestore, EveryKindOfItemSurvives) {
  // Its 40,000 bytes are read and written as two blocks of 16,384 and one of 7,232, which accounts
  // for the six steps of progress checked at the end. The other items add none.
  Testing::WriteFile(from_ / "file", LongContent());
  Testing::WriteFile(from_ / "empty", "");
  fs::create_directory(from_ / "dir");
  fs::create_symlink("../nowhere", from_ / "link");
  ASSERT_EQ(mkfifo((from_ / "fifo").c_str(), 0), 0);
  ASSERT_EQ(mknod((from_ / "socket").c_str(), S_IFSOCK, 0), 0);
  for (const std::string name : {"file", "empty", "dir", "link", "fifo", "socket"}) {
    // The owner goes first, since changing it takes the set-ID bits of a file, which the mode in
    // the next step includes.
    ASSERT_TRUE(geteuid() != 0 || lchown((from_ / name).c_str(), 1234, 5678) == 0);
    // The link is left out because chmod follows links, and its target does not exist.
    ASSERT_TRUE(name == "link" || chmod((from_ / name).c_str(), 04762) == 0);
    SetSomeTime(from_ / name);
    ExpectToSurvive(name);
  }
  EXPECT_EQ(Testing::ReadFile(to_ / "file"), LongContent());
  EXPECT_EQ(fs::read_symlink(to_ / "link"), "../nowhere");
  // The backup's running total, then the restore's pieces.
  EXPECT_THAT(callback_.progress, ElementsAre(16384, 32768, 40000, 16384, 16384, 7232));
}

TEST_F(BackupAndRestore, DevicesSurvive) {
  // The attempt itself shows whether this user may make devices.
  if (mknod((from_ / "char").c_str(), S_IFCHR | 0620, makedev(240, 300)) != 0)
    GTEST_SKIP() << "Needs root";
  // Mode 0600 passes through the usual umasks unchanged, so the header expected below can spell it
  // out.
  ASSERT_EQ(mknod((from_ / "block").c_str(), S_IFBLK | 0600, makedev(241, 7)), 0);
  ExpectToSurvive("char");
  ExpectToSurvive("block");
  EXPECT_THAT(BackUp(u"block"), testing::Contains(Header(2, S_IFBLK | 0600, Pack(241, 7))));
}

TEST_F(BackupAndRestore, ExtendedAttributesOfAFileSurvive) {
  Testing::WriteFile(from_ / "file", "x");
  // The null in the middle shows that a value is carried by its size and not cut like a C string.
  if (!SetAttribute(from_ / "file", "user.binary", "a\0b"s))
    GTEST_SKIP() << "Needs a temporary directory with extended attributes";
  // An empty value has to come back as an attribute that exists, which AttributeOf tells apart
  // from a missing one.
  ASSERT_TRUE(SetAttribute(from_ / "file", "user.empty", ""));
  // Only root can set this one, and setting the owner clears it.
  SetAttribute(from_ / "file", "security.capability", Pack(VFS_CAP_REVISION_2, 1 << CAP_NET_RAW, 0, 0, 0));

  // The capability has to be set after the owner to come through this, as the comment above
  // implies: the reverse order would lose it.
  ExpectToSurvive("file");
  for (const char* name : {"user.binary", "user.empty", "security.capability"})
    EXPECT_EQ(AttributeOf(to_ / "file", name), AttributeOf(from_ / "file", name)) << name;
  // BackUp drops the inode flags, which leaves the extended attributes as the last chunk.
  EXPECT_THAT(BackUp(u"file").back().bytes, testing::HasSubstr(Attribute("user.binary", "a\0b"s)));

  // The link points at the file that has the attributes. Its own backup must describe the link and
  // not pick up those of the target.
  fs::create_symlink("file", from_ / "link");
  EXPECT_THAT(BackUp(u"link").back().bytes, testing::Not(testing::HasSubstr("user.binary")));
}

TEST_F(BackupAndRestore, ChunksHaveTheStoredForm) {
  Testing::WriteFile(from_ / "file", "content");
  // Set explicitly, so that the header expected below does not depend on the umask.
  fs::permissions(from_ / "file", fs::perms{0640});
  fs::create_symlink("ab", from_ / "link");
  SetSomeTime(from_ / "file");
  // Matches by kind alone, since a system may put attributes of its own on a new file, such as
  // security labels.
  const auto anyAttributes = testing::Field(&Chunk::kind, ChunkKind::ExtendedAttributes);

  // Fixes the order as well as the bytes: attributes, data, times, header, extended attributes.
  // The times chunk has two values of eight bytes, and the second is zero in a backup.
  EXPECT_THAT(BackUp(u"file"),
              ElementsAre(MakeChunk(1, Pack(0)), MakeChunk(4, "content"), MakeChunk(5, Pack(SomeTime, int64_t{0})),
                          Header(0, S_IFREG | 0640), anyAttributes));
  // The target is a count of two-byte characters without the closing null, here 2, then the
  // characters and the null. That makes a header of 20 + 8 = 28 bytes.
  EXPECT_THAT(BackUp(u"link"), testing::Contains(Header(5, S_IFLNK | 0777, Pack(uint16_t{2}, u'a', u'b', u'\0'))));
  // The directory itself has neither a data chunk nor one with times. Its attribute value 0x10 and
  // its type 0x80 are what the hand-made directories further down use.
  EXPECT_THAT(BackUp(nullptr),
              ElementsAre(MakeChunk(1, Pack(0x10)), Header(0x80, StatusOf(from_.Path()).st_mode), anyAttributes));
}

TEST_F(BackupAndRestore, FlagsLeaveThingsOut) {
  Testing::WriteFile(from_ / "file", "");
  SetSomeTime(from_ / "file");
  // Compared with the full list 1, 4, 5, 6, 7, this flag takes away the data.
  EXPECT_THAT(KindsOf(u"file", 0x04), ElementsAre(1, 5, 6, 7));
  // This one takes away attributes, times and header, and leaves the data and the extended
  // attributes.
  EXPECT_THAT(KindsOf(u"file", 0x08), ElementsAre(4, 7));
  EXPECT_THAT(KindsOf(nullptr, 0x08), ElementsAre(7));

  // The flag makes the restore skip the times that the chunks do contain, so the item keeps the
  // moment at which it was made.
  EXPECT_EQ(Restore(BackUp(u"file"), u"item", 0x02), 0u);
  EXPECT_GT(ModifiedAt(to_ / "item"), SomeTime);
}

TEST_F(BackupAndRestore, ADirectoryHasTheSameBackupFromInsideAndOutside) {
  fs::create_directory(from_ / "dir");
  posix_dir inner(from_ / "dir");
  Testing::ChunkRecorder inside;
  Testing::ChunkRecorder outside;
  // The recorders are used directly and not through BackUp, so the inode flags are compared too.
  // Both views are of one directory, which makes them equal on any file system.
  EXPECT_FALSE(Testing::Backup(inner, nullptr, {&inside}).Failed());
  EXPECT_FALSE(Testing::Backup(source_, u"dir", {&outside}).Failed());
  EXPECT_EQ(inside.chunks, outside.chunks);
}

TEST_F(BackupAndRestore, NoFailureOfTheWriterIsLost) {
  Testing::WriteFile(from_ / "file", LongContent());
  SetAttribute(from_ / "file", "user.name", "value");
  // One run without a fault counts the steps, which gives the loop below its range.
  Testing::ChunkRecorder whole;
  ASSERT_FALSE(Testing::Backup(source_, u"file", {&whole}).Failed());

  for (size_t step = 0; step < whole.steps; ++step) {
    Testing::ChunkRecorder recorder;
    // The recorder is new in each round, so its steps count from zero again and the fault moves on
    // by one each time.
    recorder.failingStep = step;
    const Common::Error error = Testing::Backup(source_, u"file", {&recorder});
    // Either code may lie anywhere in the chain. What matters is that a fault at any step reaches
    // the caller.
    EXPECT_TRUE(error.Contains(TapeFailure) || error.Contains(OutOfMemory)) << step;
  }
  // With no writer at all the backup fails with a code of its own instead of a fault of the tape.
  EXPECT_EQ(CodesOf(Testing::Backup(source_, u"file", {})), (Codes{BackupFailed, WriteFailed}));
}

TEST_F(BackupAndRestore, ACancelledBackupNamesItsItem) {
  Testing::WriteFile(from_ / "file", LongContent());
  Testing::ChunkRecorder recorder;
  // Checks count from zero, so this cancels at the fourth. One full block has been written by
  // then, as the size of the last chunk shows.
  callback_.cancellingCheck = 3;
  const Common::Error error = Testing::Backup(source_, u"file", {&recorder, &callback_});
  ASSERT_EQ(CodesOf(error), (Codes{BackupFailed, Cancelled}));
  // The path parameter ends with a slash, which joining with an empty name produces.
  EXPECT_EQ(Common::ToUtf8(error.WideStringParam("path")), from_ / "");
  EXPECT_EQ(Common::ToUtf8(error.WideStringParam("name")), "file");
  EXPECT_EQ(recorder.chunks.back().bytes.size(), 16384u);
}

TEST_F(BackupAndRestore, ACancelledRestoreLeavesNothing) {
  // The same content goes once as plain data and once as a sparse block within a stream, as both
  // ways have to notice a cancellation.
  for (const Chunk& data : {MakeChunk(4, LongContent()), MakeChunk(2, SparseBlock(5, LongContent()))}) {
    // A check number that is not reached: this run goes through and counts how many checks there
    // are.
    callback_.cancellingCheck = SIZE_MAX;
    callback_.checks = 0;
    ASSERT_EQ(Restore({data, Header(0, 0600)}), 0u);
    fs::remove(to_ / "item");
    // Guards the loop below, which would prove little if the restore hardly asked at all.
    ASSERT_GE(callback_.checks, 9u);

    // The decrement in the condition makes the unsigned counter run from the last check down to 0
    // without wrapping round.
    for (size_t check = callback_.checks; check-- > 0;) {
      callback_.cancellingCheck = check;
      // The count goes on across runs, so without this reset the cancellation would come at
      // another check or not at all.
      callback_.checks = 0;
      EXPECT_EQ(Restore({data, Header(0, 0600)}), Cancelled) << check;
      EXPECT_THAT(Testing::ListDirectory(to_.Path()), IsEmpty()) << check;
    }
  }
}

TEST_F(BackupAndRestore, AFailingReaderFailsTheRestoreAndLeavesNothing) {
  // One chunk for each step that reads in its own way, the unknown kind 10 included, since
  // skipping a chunk can also meet a broken tape.
  const Chunks chunks{
      MakeChunk(1, Pack(0)), MakeChunk(4, "data"), MakeChunk(2, ""),      MakeChunk(5, std::string(16, 0)),
      Header(0, 0600),       MakeChunk(7, ""),     MakeChunk(10, Pack(1))};
  // Pointers to members pick the fault: a chunk that cannot be reached, or one that can but whose
  // bytes cannot be read.
  for (const auto fault : {&Testing::ChunkPlayer::missingChunk, &Testing::ChunkPlayer::unreadableChunk}) {
    for (size_t index = 0; index < chunks.size(); ++index) {
      Testing::ChunkPlayer player(chunks);
      player.*fault = index;
      EXPECT_EQ(Restore(target_, u"item", player), TapeFailure) << index;
      EXPECT_THAT(Testing::ListDirectory(to_.Path()), IsEmpty()) << index;
    }
  }
  // The same list without a fault is restored, so the failures above came from the faults and not
  // from the chunks.
  EXPECT_EQ(Restore(chunks), 0u);
}

TEST_F(BackupAndRestore, DamagedChunksAreRefusedAndLeaveNothing) {
  // Put in front of many cases, so that a file exists already when the damage is met and there is
  // something to clean up.
  const Chunk data = MakeChunk(4, "data");
  // The sizes are chosen to miss by little. A header of 19 is below its own 20 bytes, and one of
  // 21 reaches a byte past its chunk. The attribute cut to 18 bytes lacks the last of its 19. The
  // sparse block at 8 ends at 10, so the next one at 9 goes back, and one byte at INT64_MAX ends
  // beyond the range of an offset.
  const struct {
    const char* what;
    Chunks chunks;
    uint32_t code;
  } cases[] = {
      {"short attributes", {MakeChunk(1, "abc")}, EndOfData},
      {"short times", {data, MakeChunk(5, Pack(SomeTime))}, EndOfData},
      {"foreign item", {MakeChunk(3, "")}, NotSupported},
      {"undefined type", {data, Header(77, 0600)}, Corrupted},
      {"second type", {data, Header(3, 0600)}, Corrupted},
      {"second type after a link", {Header(5, 0777, Pack(uint16_t{1}, u'a', u'\0')), Header(0, 0600)}, Corrupted},
      {"header smaller than itself", {MakeChunk(6, Pack(19, 0, 0, 0, 0))}, Corrupted},
      {"huge header", {MakeChunk(6, Pack(Unknown, 0, 0, 0, 0))}, Corrupted},
      {"header beyond its chunk", {MakeChunk(6, Pack(21, 0, 0, 0, 0))}, EndOfData},
      {"half a device number", {Header(1, 0600, Pack(1))}, Corrupted},
      {"no link target", {Header(5, 0777)}, Corrupted},
      {"target beyond the header", {Header(5, 0777, Pack(uint16_t{2}, u'a', u'\0'))}, Corrupted},
      {"unterminated target", {Header(5, 0777, Pack(uint16_t{1}, u'a', u'b'))}, Corrupted},
      {"target that ends early", {Header(5, 0777, Pack(uint16_t{2}, u'a', u'\0', u'\0'))}, Corrupted},
      {"short attribute head", {data, MakeChunk(7, "abc")}, EndOfData},
      {"nameless attribute", {data, MakeChunk(7, Attribute("", "x"))}, Corrupted},
      {"huge attribute", {data, MakeChunk(7, Pack(uint16_t{2}, UINT64_MAX))}, Corrupted},
      {"attribute beyond its chunk", {data, MakeChunk(7, Attribute("user.a", "xy").substr(0, 18))}, EndOfData},
      {"unsupported attribute", {data, MakeChunk(7, Attribute("nonsense.a", "x"))}, NotSupported},
      {"short stream header", {MakeChunk(2, std::string(19, 0))}, EndOfData},
      {"negative stream size", {MakeChunk(2, WindowsHeader(3, -1, 1))}, Corrupted},
      {"stream beyond its chunk", {MakeChunk(2, WindowsHeader(1, INT64_MAX))}, EndOfData},
      {"dropped stream beyond its chunk", {MakeChunk(2, WindowsHeader(4, INT64_MAX, Unknown))}, EndOfData},
      {"sparse block without offset", {MakeChunk(2, WindowsHeader(9, 7) + "1234567")}, Corrupted},
      {"ranges going back", {MakeChunk(2, SparseBlock(8, "ab") + SparseBlock(9, "c"))}, Corrupted},
      {"range that overflows", {MakeChunk(2, SparseBlock(INT64_MAX, "a"))}, Corrupted},
  };
  for (const auto& damaged : cases) {
    // Besides the failure itself the code matters: it tells a chunk that ends too early from one
    // whose values contradict each other and from one that asks for something unsupported.
    EXPECT_EQ(Restore(damaged.chunks), damaged.code) << damaged.what;
    EXPECT_THAT(Testing::ListDirectory(to_.Path()), IsEmpty()) << damaged.what;
  }
}

TEST_F(BackupAndRestore, WindowsStreamsGiveTheirDataWithHoles) {
  // Of the three plain streams only the unnamed one with id 1 counts: it writes "ab", while "sd"
  // and the "x" of the stream named "nn" are dropped. The empty block at 3 extends the file by one
  // zero, the next puts "cd" at 4 and 5, and the empty block at 9 extends it to nine bytes.
  const std::string streams = WindowsHeader(3, 2) + "sd" + WindowsHeader(1, 2) + "ab" + WindowsHeader(1, 1, 2) + "nnx" +
                              SparseBlock(3, "") + SparseBlock(4, "cd") + SparseBlock(9, "");
  EXPECT_EQ(Restore({MakeChunk(2, streams)}), 0u);
  // The literal has a length, so the nulls at its end are compared too.
  EXPECT_EQ(Testing::ReadFile(to_ / "item"), "ab\0\0cd\0\0\0"s);
}

TEST_F(BackupAndRestore, WhatIsNotKnownIsPassedOver) {
  // Chunks of unknown kinds do not decide a type, and what comes out is an empty file.
  EXPECT_EQ(Restore({MakeChunk(9, "?"), MakeChunk(200, "?")}, u"empty"), 0u);
  EXPECT_EQ(Testing::ReadFile(to_ / "empty"), "");

  // An undefined mode sets nothing, and the foreign item chunk, refused when it stands alone, is
  // passed over once a header has made the item. The first time is zero, so the second one is
  // used.
  EXPECT_EQ(Restore({Header(6, Unknown), MakeChunk(3, ""), MakeChunk(5, Pack(int64_t{0}, SomeTime))}), 0u);
  // The other file was restored without a header, so its mode is the one that a new file gets.
  EXPECT_EQ(StatusOf(to_ / "item").st_mode, StatusOf(to_ / "empty").st_mode);
  EXPECT_EQ(ModifiedAt(to_ / "item"), SomeTime);
}

TEST_F(BackupAndRestore, ADirectoryOutlivesAFailureAndIsUsedAgain) {
  const Chunk attributes = MakeChunk(1, Pack(0x10));
  // The attributes have made a directory, and the header then calls the item a file. Unlike a file
  // in this situation, the directory stays.
  EXPECT_EQ(Restore({attributes, Header(0, 0600)}), Corrupted);
  EXPECT_TRUE(fs::is_directory(to_ / "item"));
  // The directory left from the failure is taken over, data for it is passed over, and the header
  // now has the matching type. Its mode lacks the type bits, which the result has nonetheless.
  EXPECT_EQ(Restore({attributes, MakeChunk(4, "ignored"), Header(0x80, 0751)}), 0u);
  EXPECT_EQ(StatusOf(to_ / "item").st_mode, S_IFDIR | 0751u);
}

TEST_F(BackupAndRestore, NeitherNamesNorLinksLeadOutOfTheDirectory) {
  const Chunks file{MakeChunk(4, "new"), Header(0, 0666)};
  const Chunks directory{Header(0x80, 0777)};
  Testing::WriteFile(from_ / "victim", "old");
  fs::create_symlink(from_ / "victim", to_ / "file-link");
  fs::create_symlink(from_.Path(), to_ / "dir-link");

  // A link under the final name is an item that is in the way. It is neither followed nor
  // replaced.
  EXPECT_EQ(Restore(file, u"file-link"), AlreadyExists);
  EXPECT_EQ(Restore(directory, u"dir-link"), AlreadyExists);
  // This and the next two try to leave through a link on the way, through an absolute name and
  // through "..". None of them may reach the victim, though it exists and could be written.
  EXPECT_EQ(Restore(file, u"dir-link/victim"), OpenFailed);
  EXPECT_EQ(Restore(file, (from_ / "victim").u16string().c_str()), OpenFailed);
  EXPECT_EQ(Restore(file, (".." / from_.Path().filename() / "victim").u16string().c_str()), OpenFailed);
  EXPECT_EQ(Testing::ReadFile(from_ / "victim"), "old");
  EXPECT_THAT(Testing::ListDirectory(to_.Path()), ElementsAre("dir-link", "file-link"));

  EXPECT_EQ(Restore(directory, u"sub"), 0u);
  // Longer than "new", so leftovers of the old content would show after the restore.
  Testing::WriteFile(to_ / "sub/file", "something longer");
  // A directory does not replace a file, while the next step shows that a file does.
  EXPECT_EQ(Restore(directory, u"sub/file"), AlreadyExists);
  EXPECT_EQ(Restore(file, u"sub/file"), 0u);
  EXPECT_EQ(Testing::ReadFile(to_ / "sub/file"), "new");
}

TEST_F(BackupAndRestore, ABackupOfASwappedItemIsOfOneItemAtOneMoment) {
  const Testing::ItemSwapper swapper(from_.Path(), "item");
  std::atomic<size_t> described = 0, mixed = 0;
  swapper.RunRounds(20'000, 3s, [&] {
    Testing::ChunkRecorder recorder;
    // An item that changes under the backup may fail it. That is allowed and counts for neither
    // side.
    if (Testing::Backup(source_, u"item", {&recorder}).Failed())
      return;
    // Gives the first chunk of a kind, or null where the backup has none.
    const auto chunkOf = [&](ChunkKind kind) {
      const auto found = std::ranges::find(recorder.chunks, kind, &Chunk::kind);
      return found != recorder.chunks.end() ? &*found : nullptr;
    };
    const Chunk* data = chunkOf(ChunkKind::Data);
    const Chunk* header = chunkOf(ChunkKind::ItemHeader);
    // The type is the second field of the header, behind the four bytes of its size. Without a
    // header the value matches no case below, so the backup counts as mixed.
    const auto type = header ? Common::LoadUnaligned<uint32_t>(header->bytes.data() + 4) : Unknown;
    // A description as a file has to come with the content of the file inside. Type 3, a FIFO, and
    // type 5, a link, must come without data. Anything else has joined parts of two items.
    const bool file = type == 0 && data && data->bytes == Testing::ItemSwapper::InsideContent;
    const bool other = (type == 3 || type == 5) && !data;
    ++(file || other ? described : mixed);
  });
  EXPECT_EQ(mixed, 0u);
  // Without this, a run in which every backup failed would pass.
  EXPECT_GT(described, 0u);
  swapper.ExpectOutsideUntouched();
}

TEST_F(BackupAndRestore, ARestoreOverASwappedItemChangesNothingOutside) {
  const Testing::ItemSwapper swapper(to_.Path(), "item");
  std::atomic<size_t> restored = 0;
  const auto restore = [&] {
    Testing::ChunkPlayer player(
        {MakeChunk(1, Pack(0)), MakeChunk(4, "restored"), MakeChunk(5, Pack(SomeTime, int64_t{0})), Header(0, 0640)});
    // Adds one for a success and nothing for a failure, which the swapping makes likely.
    restored += !Testing::Restore(target_, u"item", {&player}).Failed();
  };
  swapper.RunRounds(5'000, 3s, restore);
  // A restore comes through only where the swapper leaves a file of its own making in place. A swapper that a loaded
  // system keeps waiting with a link or a FIFO there leaves no such moment, so the rounds go on until one has come.
  for (const auto end = std::chrono::steady_clock::now() + 20s;
       restored == 0 && std::chrono::steady_clock::now() < end;)
    swapper.RunRounds(100, 1s, restore);
  EXPECT_GT(restored, 0u);
  swapper.ExpectOutsideUntouched();
}

// Another user may swap a directory on the way for a link to elsewhere: the item is made inside, or not at all.
TEST_F(BackupAndRestore, ARestoreBelowASwappedDirectoryStaysInside) {
  const Testing::TemporaryDirectory outside;
  fs::create_directory(to_ / "sub");
  fs::create_symlink(outside.Path(), to_ / "link");
  std::atomic<bool> stop = false;
  // The exchange swaps both names in one step, so "sub" exists at each moment, now as the
  // directory and now as the link to the outside.
  std::thread swapper([&] {
    while (!stop)
      renameat2(AT_FDCWD, (to_ / "sub").c_str(), AT_FDCWD, (to_ / "link").c_str(), RENAME_EXCHANGE);
  });
  // Counts the rounds that came through, as a restore that met the link may fail.
  size_t restored = 0;
  const auto end = std::chrono::steady_clock::now() + 2s;
  for (size_t round = 0; round < 5'000 && std::chrono::steady_clock::now() < end; ++round)
    restored += Restore({MakeChunk(4, "restored"), Header(0, 0640)}, u"sub/item") == 0;
  // Has to precede the join, since the thread checks nothing else to end its loop.
  stop = true;
  swapper.join();
  EXPECT_GT(restored, 0u);
  EXPECT_THAT(Testing::ListDirectory(outside.Path()), IsEmpty());
}

// Another user renames each item that the restore makes and puts a hard link of a file outside in its place: the
// owner, mode and times go to the item that the restore made, or nowhere.
TEST_F(BackupAndRestore, ARestoredNodeSwappedForAHardLinkKeepsItsChangesToItself) {
  // Root asks for foreign ids, so that a change of owner which hits the victim would show. Others
  // can only ask for their own.
  const uint32_t uid = geteuid() == 0 ? 1234 : geteuid();
  const uint32_t gid = geteuid() == 0 ? 5678 : getegid();
  const Chunk times = MakeChunk(5, Pack(SomeTime, int64_t{0}));
  const struct {
    const char* kind;
    Chunks chunks;
  } cases[] = {
      {"FIFO", {times, OwnedHeader(3, uid, gid, S_IFIFO | 0751)}},
      {"link", {times, OwnedHeader(5, uid, gid, S_IFLNK | 0777, Pack(uint16_t{1}, u'a', u'\0'))}},
      {"directory", {MakeChunk(1, Pack(0x10)), OwnedHeader(0x80, uid, gid, S_IFDIR | 0751)}},
  };
  for (const auto& restored : cases) {
    SCOPED_TRACE(restored.kind);
    size_t succeeded = 0;
    {
      // Lives in a block of its own, so that the swapping has ended before the item is removed
      // below.
      const Testing::HardLinkSwapper swapper(to_.Path(), "item");
      const auto end = std::chrono::steady_clock::now() + 2s;
      for (size_t round = 0; round < 20'000 && std::chrono::steady_clock::now() < end; ++round) {
        std::error_code ignored;
        // The item may be missing or just being swapped. The error is dropped, as the restore that
        // follows has to cope with either.
        fs::remove(to_ / "item", ignored);
        Testing::ChunkPlayer player(restored.chunks);
        succeeded += !Testing::Restore(target_, u"item", {&player}).Failed();
      }
      swapper.ExpectVictimUntouched();
    }
    EXPECT_GT(succeeded, 0u);
    fs::remove_all(to_ / "item");
  }
}

// What a directory leaves under the name in place of the node that it was asked for is not the restored item.
TEST_F(BackupAndRestore, AnItemOtherThanTheOneMadeFailsTheRestoreAndKeepsItsOwnState) {
  // Reports success for a device node but leaves under its name whatever `make` puts there, as if
  // another had been quicker.
  struct MisleadingDir final : posix_dir {
    using posix_dir::posix_dir;
    void CreateDeviceNode(const char16_t* name, ItemType, uint32_t, uint32_t, uint32_t) override {
      make(fs::path(GetNativePath()) / Common::ToUtf8(name));
    }
    std::function<void(const fs::path&)> make;
  } dir(to_.Path());
  // Its file has a content, mode and time of its own, which the checks at the end expect
  // unchanged.
  const Testing::TemporaryDirectory elsewhere;
  Testing::WriteFile(elsewhere / "other", "other");
  fs::permissions(elsewhere / "other", fs::perms{0604});
  SetSomeTime(elsewhere / "other");
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"another kind", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"a hard link of a file elsewhere",
       [&](const fs::path& path) { ASSERT_EQ(link((elsewhere / "other").c_str(), path.c_str()), 0); }},
  };
  for (const auto& made : cases) {
    SCOPED_TRACE(made.what);
    dir.make = made.make;
    // Asks for a device with mode 0751 and a time one second later than that of the other file, so
    // a change that went to the wrong item would be visible.
    Testing::ChunkPlayer player(
        {MakeChunk(5, Pack(SomeTime + 1000, int64_t{0})), Header(1, S_IFCHR | 0751, Pack(1, 3))});
    EXPECT_EQ(CodesOf(Testing::Restore(dir, u"item", {&player})), (Codes{RestoreFailed, CreateFailed}));
    // The item that was found in place of the device is removed as well.
    EXPECT_THAT(Testing::ListDirectory(to_.Path()), IsEmpty());
  }
  EXPECT_EQ(StatusOf(elsewhere / "other").st_mode, S_IFREG | 0604u);
  // One link is left: the second name in the target is gone and the file itself is not.
  EXPECT_EQ(StatusOf(elsewhere / "other").st_nlink, 1u);
  EXPECT_EQ(ModifiedAt(elsewhere / "other"), SomeTime);
}

// A name below directories is restored in the last of them, held by a descriptor; its errors name it as the
// caller does, with the codes that creating it by that name gives, as they are without /proc.
TEST_F(BackupAndRestore, ANestedNameThatCannotBeMadeIsNamedByItsPath) {
  Testing::WriteFile(to_ / "file", "");
  ASSERT_EQ(mkfifo((to_ / "fifo").c_str(), 0600), 0);
  fs::create_directories(to_ / "sub/taken");
  const Chunks fifo{Header(3, S_IFIFO | 0600)};
  const Chunks file{MakeChunk(4, "data"), Header(0, 0600)};
  // The lists are held by reference and shared between cases, so they have to outlive the table.
  const struct {
    std::string name;
    const Chunks& chunks;
    Codes codes;
  } cases[] = {
      {"missing/item", fifo, {RestoreFailed, NotFound, Posix}},
      {"file/item", fifo, {RestoreFailed, CreateFailed, Posix}},
      {"fifo/item", fifo, {RestoreFailed, CreateFailed, Posix}},
      {"file/item", file, {RestoreFailed, CreateFailed, OpenFailed, Posix}},
      {"fifo/sub/item", file, {RestoreFailed, CreateFailed, OpenFailed, Posix}},
      {"sub/taken", fifo, {RestoreFailed, AlreadyExists, Posix}},
      {"sub/" + std::string(NAME_MAX + 1, 'n'), file, {RestoreFailed, CreateFailed, OpenFailed, Posix}},
  };
  // Kept as a function because the same expectations run twice, with /proc and without.
  const auto restoreEach = [&] {
    for (const auto& unmade : cases) {
      SCOPED_TRACE(unmade.name);
      Testing::ChunkPlayer player(unmade.chunks);
      const std::u16string name = Common::FromUtf8(unmade.name);
      const Common::Error error = Testing::Restore(target_, name.c_str(), {&player});
      EXPECT_EQ(CodesOf(error), unmade.codes);
      std::string path = "(none)";
      // Walks down the chain of causes and stops at the first record that has a path, the one
      // nearest to the caller.
      for (Common::Error record = error; record.Failed() && path == "(none)"; record = record.Cause())
        path = record.StringParam("path") ? record.StringParam("path") : path;
      EXPECT_EQ(path, (to_ / unmade.name).string());
    }
    // No case leaves a new item in the target, including those that failed on the way through a
    // directory.
    EXPECT_THAT(Testing::ListDirectory(to_.Path()), ElementsAre("fifo", "file", "sub"));
  };
  restoreEach();
  if (Testing::CanHideProc())
    Testing::ExpectWithoutProc(restoreEach);
}

// A host thread that serves another user may reach the file system as that user while it keeps root's effective
// user: what it makes is that user's, and is known as its own.
TEST_F(BackupAndRestore, AThreadOfAnotherFileSystemUserRestoresNodesAndLinks) {
  constexpr uid_t Served = 4321;
  // The target belongs to the user who runs the test, and the served user has to be able to make
  // items in it.
  fs::permissions(to_.Path(), fs::perms::all);
  const struct {
    const char* name;
    Chunks chunks;
    mode_t mode;
  } cases[] = {
      {"fifo", {OwnedHeader(3, Served, Served, S_IFIFO | 0640)}, S_IFIFO | 0640},
      {"socket", {OwnedHeader(4, Served, Served, S_IFSOCK | 0600)}, S_IFSOCK | 0600},
      {"link", {OwnedHeader(5, Served, Served, S_IFLNK | 0777, Pack(uint16_t{1}, u'a', u'\0'))}, S_IFLNK | 0777},
  };
  for (const auto& restored : cases) {
    SCOPED_TRACE(restored.name);
    std::optional<Codes> codes;
    // The file system user belongs to a thread, so the change is made in one of its own and ends
    // with it. Where it cannot be made, `codes` stays empty and the test is skipped.
    std::thread([&] {
      if (geteuid() == 0 && Testing::BecomeFileSystemUser(Served)) {
        Testing::ChunkPlayer player(restored.chunks);
        codes = CodesOf(Testing::Restore(target_, Common::FromUtf8(restored.name).c_str(), {&player}));
      }
    }).join();
    if (!codes)
      GTEST_SKIP() << "Needs root";
    EXPECT_EQ(*codes, Codes{});
    const struct stat status = StatusOf(to_ / restored.name);
    EXPECT_EQ(std::tie(status.st_mode, status.st_uid, status.st_gid), std::tie(restored.mode, Served, Served));
  }
}

// A directory that makes items as usual but refuses changes made by name: the attributes and the
// owner on every call, the times when a test asks for it. The two fields set the codes of the
// refusals.
class RefusingDir final : public posix_dir {
public:
  using posix_dir::posix_dir;

  void SetDOSAttributes(const char16_t*, uint32_t) override { ReplaceError(Testing::SomeError(attributesCode)); }
  void SetUnixOwner(const char16_t*, uint32_t, uint32_t) override { ReplaceError(Testing::SomeError(AccessDenied)); }

  void IOCTL(void* request) override {
    // Requests other than the one for the times go through to the real directory.
    if (CodeOfRequest(request) == IoctlCode::SetItemTimes && timesCode != 0)
      return ReplaceError(Testing::SomeError(timesCode));
    posix_dir::IOCTL(request);
  }

  // A refusal with this code is passed over without a question, so by default the attributes do
  // not get in the way of what a test is about.
  uint32_t attributesCode = NotSupported;
  // Zero lets the times be set.
  uint32_t timesCode = 0;
};

// Through the common processor alone, which makes every change by the item's name, so that a directory that
// refuses them is heard for every kind of item.
Common::Error RestoreByName(o_dir& dir, Chunks chunks, BackupCallback* callback) {
  Testing::ChunkPlayer player(std::move(chunks));
  // No changes through an open file are handed over here, in contrast to the test that passes its
  // own, so the directory's refusals are met for files too.
  RestoreHelpers::CommonRestoreChunkProcessor processor(dir, u"item");
  return processor.DoRestore({&player, callback});
}

TEST_F(BackupAndRestore, TheCallbackDecidesAboutAnOwnerThatCannotBeSet) {
  RefusingDir dir(to_.Path());
  const auto restore = [&](BackupCallback* callback) {
    fs::remove(to_ / "item");
    const Common::Error error = RestoreByName(dir, {MakeChunk(1, Pack(0)), Header(3, S_IFIFO | 06700)}, callback);
    // The item has to be there exactly when the restore succeeded.
    EXPECT_NE(fs::exists(to_ / "item"), error.Failed());
    return error.Code();
  };

  // Before a test sets an answer, the callback lets the restore fail with the refusal as its
  // reason.
  EXPECT_EQ(restore(&callback_), AccessDenied);
  EXPECT_EQ(CodesOf(callback_.question), (Codes{SecurityNotRestored, AccessDenied}));
  EXPECT_EQ(callback_.questionPath, (to_ / "item").u16string());

  // Trying again is not supported at this point: it ends like a failure and also raises one
  // assertion, which is taken out here.
  callback_.answer = Answer::Retry;
  EXPECT_EQ(restore(&callback_), AccessDenied);
  EXPECT_EQ(Testing::TakeAssertions().size(), 1u);

  callback_.answer = Answer::Ignore;
  EXPECT_EQ(restore(&callback_), 0u);
  // Without a callback there is nobody to ask, and the refusal is waived as with Ignore.
  EXPECT_EQ(restore(nullptr), 0u);
  // The header asked for 06700. With the owner refused, the set-ID bits are dropped and the rest
  // of the mode is kept.
  EXPECT_EQ(StatusOf(to_ / "item").st_mode, S_IFIFO | 0700u);
}

// The directory refuses the owner by name, which another item may have taken by then.
TEST_F(BackupAndRestore, AFileGetsItsOwnerAndModeThroughTheDescriptorThatTheRestoreHolds) {
  RefusingDir dir(to_.Path());
  Testing::ChunkPlayer player({MakeChunk(4, "data"), Header(0, 0640)});
  // The name-based owner change of this directory would fail, so a restore without error shows
  // that it was not used.
  EXPECT_EQ(CodesOf(Testing::Restore(dir, u"item", {&player, &callback_})), Codes{});
  EXPECT_EQ(StatusOf(to_ / "item").st_mode, S_IFREG | 0640u);
}

// The set-ID bits of a file must never stand while it keeps an owner that it was not meant to have.
TEST_F(BackupAndRestore, AFileWhoseOwnerIsRefusedNeverGetsItsSetIdBits) {
  // Takes the place of the changes made through the open file: it accepts the file, refuses the
  // owner, and writes down the modes instead of setting them.
  struct Changes final : RestoreHelpers::OpenFileChanges {
    bool Reaches(const o_file&) const override { return true; }
    Common::Error SetOwner(o_file&, uint32_t, uint32_t) const override { return Testing::SomeError(AccessDenied); }
    Common::Error SetMode(o_file&, uint32_t mode) const override {
      modes.push_back(mode);
      return {};
    }
    // Mutable because the interface declares its methods const.
    mutable std::vector<uint32_t> modes;
  } changes;
  callback_.answer = Answer::Ignore;
  Testing::ChunkPlayer player({MakeChunk(4, "data"), Header(0, S_IFREG | 06750)});
  {
    RestoreHelpers::CommonRestoreChunkProcessor processor(target_, u"item", &changes);
    EXPECT_EQ(CodesOf(processor.DoRestore({&player, &callback_})), Codes{});
  }
  // Compares the whole list, so a mode with the set-ID bits that was set first and corrected later
  // would fail as well: 06750 may appear only as 0750.
  EXPECT_EQ(changes.modes, std::vector<uint32_t>{S_IFREG | 0750});
}

// The caller learns which change was refused and decides; none is waived with an answer about another. Whatever
// went wrong first, the changes after it are not tried, so the question is about that one.
TEST_F(BackupAndRestore, RefusedTimesOrAttributesAreAskedAboutLikeAnOwner) {
  // With and without a header, as the attributes have to be asked about even when no owner or mode
  // follows.
  const Chunks file{MakeChunk(1, Pack(0)), MakeChunk(4, "data"), Header(0, 0600)};
  const Chunks headless{MakeChunk(1, Pack(0)), MakeChunk(4, "data")};
  const Chunks fifo{MakeChunk(5, Pack(SomeTime, int64_t{0})), Header(3, S_IFIFO | 0600)};
  const struct {
    const char* what;
    const Chunks& chunks;
    // Names the field of the directory that is set to the refusing code in this case.
    uint32_t RefusingDir::*refused;
  } cases[] = {
      {"attributes of a file", file, &RefusingDir::attributesCode},
      {"attributes of a file without a header", headless, &RefusingDir::attributesCode},
      {"times of a FIFO", fifo, &RefusingDir::timesCode},
  };
  // No callback counts as leave to go on, whatever the answer beside it says.
  const struct {
    BackupCallback* callback;
    Answer answer;
    bool kept;
  } answers[] = {{&callback_, Answer::Ignore, true}, {nullptr, Answer::Fail, true}, {&callback_, Answer::Fail, false}};
  for (const auto& refusal : cases) {
    for (const auto& [callback, answer, kept] : answers) {
      SCOPED_TRACE(refusal.what + " answered "s + std::to_string(static_cast<int>(answer)));
      fs::remove(to_ / "item");
      RefusingDir dir(to_.Path());
      // Differs from AccessDenied, with which this directory refuses the owner, so the question
      // shows which of the two it was about.
      dir.*refusal.refused = WriteFailed;
      callback_.answer = answer;
      // Cleared so that the case without a callback can show that nothing was asked.
      callback_.question = {};
      EXPECT_EQ(CodesOf(RestoreByName(dir, refusal.chunks, callback)), (kept ? Codes{} : Codes{WriteFailed}));
      EXPECT_EQ(CodesOf(callback_.question), (callback ? Codes{SecurityNotRestored, WriteFailed} : Codes{}));
      EXPECT_EQ(fs::exists(to_ / "item"), kept);
    }
  }
}

// A user who may write a file but does not own it replaces its content, and is refused its times, owner and mode.
// What was written stays, unless the caller, told of the refusal, says to stop.
TEST_F(BackupAndRestore, ARestoreOverAFileOfAnotherOwnerKeepsWhatItWrote) {
  constexpr uid_t Writer = 4321;
  // The writer must be able to reach the file and, where the restore fails, to remove it.
  fs::permissions(to_.Path(), fs::perms::all);
  const Chunks chunks{MakeChunk(1, Pack(0)), MakeChunk(4, "new"), MakeChunk(5, Pack(SomeTime, int64_t{0})),
                      Header(0, 0640)};
  const struct {
    BackupCallback* callback;
    Answer answer;
    bool kept;
  } answers[] = {{&callback_, Answer::Ignore, true}, {nullptr, Answer::Fail, true}, {&callback_, Answer::Fail, false}};
  for (const auto& [callback, answer, kept] : answers) {
    SCOPED_TRACE(std::to_string(static_cast<int>(answer)) + (callback ? " answered" : " without a callback"));
    // Written again by the owner in each round, because the round before may have replaced or
    // removed it. Mode 0666 is what lets the other user write.
    Testing::WriteFile(to_ / "item", "old");
    fs::permissions(to_ / "item", fs::perms{0666});
    callback_.answer = answer;
    callback_.question = {};
    Common::Error error;
    const bool ran = Testing::RunAsUser(Writer, [&] {
      Testing::ChunkPlayer player(chunks);
      error = Testing::Restore(target_, u"item", {&player, callback});
    });
    // False means that the test cannot act as another user, and nothing has been restored then.
    if (!ran)
      GTEST_SKIP() << "Needs root";
    EXPECT_EQ(CodesOf(error), (kept ? Codes{} : Codes{RestoreFailed, AccessDenied, Common::Errors::Posix}));
    EXPECT_EQ(CodesOf(callback_.question),
              (callback ? Codes{SecurityNotRestored, AccessDenied, Common::Errors::Posix} : Codes{}));
    // The file has to exist for the reads below. After the answer Fail it is gone, although it was
    // there before the restore.
    ASSERT_EQ(fs::exists(to_ / "item"), kept);
    if (kept) {
      EXPECT_EQ(Testing::ReadFile(to_ / "item"), "new");
      // The owner is still root, so the content was replaced within the same file's ownership and
      // not by a new file of the writer.
      EXPECT_EQ(StatusOf(to_ / "item").st_uid, 0u);
    }
  }
}

// A host thread may have a descriptor table of its own: what it holds is found in its own table, never in the
// process's, where the same numbers stand for other items. So on a kernel that has the call which changes a mode
// through a descriptor, and on one that has not.
TEST_F(BackupAndRestore, AThreadWithADescriptorTableOfItsOwnChangesOnlyItsOwnItems) {
  const Testing::TemporaryDirectory elsewhere;
  // Mode 0700 differs from both modes that the thread sets, so a change that went astray would
  // show.
  fs::permissions(elsewhere.Path(), fs::perms{0700});
  fs::create_directory(to_ / "sub");
  // An O_PATH descriptor is enough to stand for the directory.
  const Common::Descriptor other(open(elsewhere.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

  for (const bool olderKernel : {false, true}) {
    SCOPED_TRACE(olderKernel ? "without fchmodat2" : "with fchmodat2");
    Testing::WriteFile(to_ / "own", "");
    fs::permissions(to_ / "own", fs::perms{0644});
    fs::remove(to_ / "sub/item");
    // The two promises order the threads: the host names its first free number, the test fills
    // that range in the process's table, and only then does the host go to work.
    std::promise<int> firstFree;
    std::promise<void> planted;
    Codes changed, restored;
    std::thread host([&] {
      // Both last as long as the thread.
      if (unshare(CLONE_FILES) != 0 || (olderKernel && !Testing::RemoveSystemCall(Fchmodat2)))
        return firstFree.set_value(-1);
      // Duplicating from 0 gives the lowest free number. It is closed again at once, so the
      // thread's next open will get it.
      const int free = fcntl(other.Get(), F_DUPFD_CLOEXEC, 0);
      close(free);
      firstFree.set_value(free);
      planted.get_future().wait();
      target_.SetUnixPermissions(u"own", 0751);
      changed = CodesOf(target_.TakeLastError());
      Testing::ChunkPlayer player({MakeChunk(4, "restored"), Header(0, 0640)});
      restored = CodesOf(Testing::Restore(target_, u"sub/item", {&player}));
    });
    // The numbers that the thread is about to use stand for the other directory in the process's table.
    const int free = firstFree.get_future().get();
    std::deque<Common::Descriptor> standIns;
    // Covers 16 numbers from there on and leaves those in use alone. For -1, the sign of a failed
    // setup, the loop does not run.
    for (int fd = free; fd >= 0 && fd < free + 16; ++fd) {
      if (fcntl(fd, F_GETFD) == -1)
        standIns.emplace_back(dup3(other.Get(), fd, O_CLOEXEC));
    }
    // Has to come on each path, as the host waits for it before it does anything more.
    planted.set_value();
    host.join();
    // Checked after the join, because leaving the test with a running thread would end the
    // process.
    ASSERT_NE(free, -1) << "The thread could not have a descriptor table of its own";

    EXPECT_EQ(changed, Codes{});
    EXPECT_EQ(restored, Codes{});
    EXPECT_EQ(StatusOf(to_ / "own").st_mode, S_IFREG | 0751u);
    // Had a number been looked up in the process's table, this directory would have got the mode
    // or the item.
    EXPECT_EQ(StatusOf(elsewhere.Path()).st_mode, S_IFDIR | 0700u);
    EXPECT_THAT(Testing::ListDirectory(elsewhere.Path()), IsEmpty());
    EXPECT_THAT(Testing::ListDirectory(to_ / "sub"), ElementsAre("item"));
  }
}

// A host that sees no /proc, on a kernel with or without the call that changes a mode without following a link.
// Without both, only a directory can be reached by a name that opens nothing else: any other item's mode is
// refused as a call that the system lacks, never changed by a name that another may have taken.
TEST_F(BackupAndRestore, WithoutProcModesAreSetAndAttributesOfEveryKindAreKept) {
  if (!Testing::CanHideProc())
    GTEST_SKIP() << "Needs a mount namespace of its own";
  // `nodeModes` says whether the mode of something other than a directory can be set on this host.
  // It is true with fchmodat2 and false without.
  const auto restoreModes = [&](bool nodeModes) {
    for (const auto& [type, mode] : {std::pair{0x80u, 0700u}, {0x80u, 02775u}, {0x80u, 01777u}, {3u, 0666u}}) {
      SCOPED_TRACE(mode);
      fs::remove_all(to_ / "item");
      const mode_t kind = type == 0x80 ? S_IFDIR : S_IFIFO;
      const bool settable = nodeModes || type == 0x80;
      // The attributes chunk has to agree with the type of the header: 0x10 for a directory, 0 for
      // the FIFO.
      EXPECT_EQ(Restore({MakeChunk(1, Pack(type == 0x80 ? 0x10 : 0)), Header(type, kind | mode)}),
                settable ? 0u : AccessDenied);
      EXPECT_EQ(CodesOf(callback_.question), (settable ? Codes{} : Codes{SecurityNotRestored, AccessDenied, Posix}));
      callback_.question = {};
      if (settable) {
        EXPECT_EQ(StatusOf(to_ / "item").st_mode, kind | mode);
      } else {
        // The callback's answer lets the refusal fail the restore, and the FIFO is then removed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(to_ / "item")));
      }
    }
    ASSERT_EQ(mknod((to_ / "socket").c_str(), S_IFSOCK | 0600, 0), 0);
    // The same rule without a restore, straight through the directory and on an item that already
    // exists.
    target_.SetUnixPermissions(u"socket", 0751);
    const Common::Error error = target_.TakeLastError();
    EXPECT_EQ(CodesOf(error), (nodeModes ? Codes{} : Codes{AccessDenied, Posix}));
    // The system's own number is kept in the cause, so a missing call can be told from a lack of
    // rights.
    EXPECT_EQ(error.Cause().NumberParam("code"), nodeModes ? 0u : uint64_t{ENOSYS});
    EXPECT_EQ(StatusOf(to_ / "socket").st_mode, S_IFSOCK | (nodeModes ? 0751u : 0600u));

    fs::create_symlink("../nowhere", from_ / "link");
    ASSERT_EQ(mkfifo((from_ / "fifo").c_str(), 0600), 0);
    for (const char* name : {"link", "fifo"}) {
      if (lsetxattr((from_ / name).c_str(), "trusted.kind", name, std::strlen(name), 0) != 0)
        continue; // Root only.
      SCOPED_TRACE(name);
      EXPECT_THAT(BackUp(Common::FromUtf8(name).c_str()).back().bytes,
                  testing::HasSubstr(Attribute("trusted.kind", name)));
      fs::remove(from_ / name);
    }
  };
  Testing::ExpectWithoutProc([&] { restoreModes(true); });
  Testing::ExpectWithoutProc([&] { restoreModes(false); }, {Fchmodat2});
}

// Some sandboxes refuse every path under /proc: the item is then opened by its name, and checked to be the one.
TEST_F(BackupAndRestore, AHostThatRefusesDescriptorPathsStillBacksUpAndRestores) {
  Host::RefuseOpeningUnder("/proc/");
  Testing::WriteFile(from_ / "file", "content");
  fs::create_directory(from_ / "dir");
  EXPECT_THAT(BackUp(nullptr), testing::Contains(testing::Field(&Chunk::kind, ChunkKind::ExtendedAttributes)));
  EXPECT_THAT(BackUp(u"dir"), testing::Contains(testing::Field(&Chunk::kind, ChunkKind::ItemHeader)));
  const Chunks file = BackUp(u"file");
  EXPECT_THAT(file, testing::Contains(MakeChunk(4, "content")));

  // Longer than the new content, so that a file which was not cut first would show its old end.
  Testing::WriteFile(to_ / "file", "old, and longer");
  EXPECT_EQ(Restore(file, u"file"), 0u);
  EXPECT_EQ(Testing::ReadFile(to_ / "file"), "content");
  fs::create_directory(to_ / "sub");
  EXPECT_EQ(Restore(file, u"sub/file"), 0u);
  EXPECT_EQ(Testing::ReadFile(to_ / "sub/file"), "content");
}

// An open that has to break a lease waits for the holder to give it up, as any reader or writer of the file does.
TEST_F(BackupAndRestore, LeasesAreWaitedFor) {
  Testing::WriteFile(from_ / "file", "served");
  Chunks backup;
  {
    // A write lease is broken by an open for reading too, which is what the backup does.
    LeaseHolder lease(from_ / "file", F_WRLCK);
    if (!lease.Held())
      GTEST_SKIP() << "Needs leases";
    // Comes back only after the holder has given up the lease. The content checked below shows
    // that the open was not skipped.
    backup = BackUp(u"file");
    EXPECT_TRUE(lease.Broken());
  }
  EXPECT_THAT(backup, testing::Contains(MakeChunk(4, "served")));

  Testing::WriteFile(to_ / "file", "old, and served");
  // A read lease does not mind readers, but the restore opens the file for writing and so breaks
  // it.
  LeaseHolder lease(to_ / "file", F_RDLCK);
  ASSERT_TRUE(lease.Held());
  EXPECT_EQ(Restore(backup, u"file"), 0u);
  EXPECT_TRUE(lease.Broken());
  EXPECT_EQ(Testing::ReadFile(to_ / "file"), "served");
}

// Opening a FIFO or a device can have effects of its own: only the directory that was described is opened.
TEST_F(BackupAndRestore, WithoutProcABackupOpensNothingSwappedInForADirectory) {
  if (!Testing::CanHideProc())
    GTEST_SKIP() << "Needs a mount namespace of its own";
  Testing::ExpectWithoutProc([&] {
    fs::create_directory(from_ / "item");
    ASSERT_EQ(mkfifo((from_ / "other").c_str(), 0600), 0);
    // Non-blocking, so that the read at the end returns -1 when no event has come instead of
    // waiting for one.
    const Common::Descriptor opens(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    // The watch is on the FIFO itself and stays with it while its name changes.
    ASSERT_NE(inotify_add_watch(opens.Get(), (from_ / "other").c_str(), IN_OPEN | IN_DONT_FOLLOW), -1);
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
      while (!stop)
        renameat2(AT_FDCWD, (from_ / "item").c_str(), AT_FDCWD, (from_ / "other").c_str(), RENAME_EXCHANGE);
    });
    size_t backedUp = 0;
    const auto end = std::chrono::steady_clock::now() + 3s;
    for (size_t round = 0; round < 20'000 && std::chrono::steady_clock::now() < end; ++round) {
      Testing::ChunkRecorder recorder;
      backedUp += !Testing::Backup(source_, u"item", {&recorder}).Failed();
    }
    stop = true;
    swapper.join();
    // Some backups must have come through, or the absence of an open would say nothing.
    EXPECT_GT(backedUp, 0u);
    char events[4096];
    EXPECT_EQ(read(opens.Get(), events, sizeof events), -1) << "The FIFO was opened";
  });
}

// What a backup and a restore give is the same with /proc, without it and on a host that refuses its paths;
// nothing is left open, failures included. Without /proc and fchmodat2 the modes of nodes are refused.
TEST_F(BackupAndRestore, AVariedTreeGivesTheSameStreamsAndTreesWithAndWithoutProc) {
  const std::vector<std::string> names = MakeVariedTree(from_.Path());
  // The first backups, made with /proc, are the measure for those of the later rounds.
  std::vector<Chunks> streams;
  for (const std::string& name : names)
    streams.push_back(BackUp(Common::FromUtf8(name).c_str()));
  // Opened while /proc can still be reached, since the descriptors also have to be counted when it
  // is hidden.
  const Common::Descriptor listing(open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const auto roundTrip = [&](bool nodeModes) {
    const size_t descriptors = CountDescriptorsThrough(listing.Get());
    // Empties the target, so each round restores into the same state.
    for (const fs::path& item : fs::directory_iterator(to_.Path()))
      fs::remove_all(item);
    for (size_t i = 0; i < names.size(); ++i) {
      const std::u16string name = Common::FromUtf8(names[i]);
      EXPECT_EQ(BackUp(name.c_str()), streams[i]) << names[i];
      const mode_t type = StatusOf(from_ / names[i]).st_mode & S_IFMT;
      // Files, directories and links can be restored on every host tested here. The other kinds
      // depend on whether their mode can be set.
      if (nodeModes || type == S_IFREG || type == S_IFDIR || type == S_IFLNK) {
        ExpectToSurvive(names[i]);
      } else {
        EXPECT_EQ(Restore(streams[i], name.c_str()), AccessDenied) << names[i];
        EXPECT_FALSE(fs::exists(fs::symlink_status(to_ / names[i]))) << names[i];
      }
      // Failures on the way, of the tape and of the items.
      Testing::ChunkRecorder failing;
      // The number of the item serves as the step that fails, so the faults fall on different
      // points of the backups.
      failing.failingStep = i;
      EXPECT_TRUE(Testing::Backup(source_, name.c_str(), {&failing}).Failed());
      Testing::ChunkPlayer damaged(streams[i]);
      // The last chunk is the one missing, so the item has been made and its descriptors used when
      // the restore fails.
      damaged.missingChunk = streams[i].size() - 1;
      EXPECT_NE(Restore(target_, (u"failed-" + name).c_str(), damaged), 0u);
      // Below "link" there is no directory in any round: first the name is missing, and later it
      // is a link to nowhere.
      EXPECT_NE(Restore(streams[i], (u"link/" + name).c_str()), 0u);
    }
    // The same count as before the loop, so neither the successes nor the failures left a
    // descriptor open.
    EXPECT_EQ(CountDescriptorsThrough(listing.Get()), descriptors);
  };
  roundTrip(true);
  Host::RefuseOpeningUnder("/proc/");
  roundTrip(true);
  Host::RefuseOpeningUnder({});
  if (!Testing::CanHideProc())
    GTEST_SKIP() << "Needs a mount namespace of its own";
  Testing::ExpectWithoutProc([&] { roundTrip(true); });
  // The last round also lacks fchmodat2, so the modes of FIFOs, sockets and devices are expected
  // to be refused.
  Testing::ExpectWithoutProc([&] { roundTrip(false); }, {Fchmodat2});
}

} // namespace
