#pragma once

// Another user at work beside an operation: one name of a directory is swapped, as fast as the system allows,
// between a regular file, a symbolic link to a file outside the directory and a FIFO; or between the kinds that
// the caller names, which may also be a socket and, for root, a device (the one that discards what it is given).
//
// Each item carries its kind ("file", "link", "fifo", "socket", "device") as the value of the extended attribute
// `KindLabel` where this user may set it (root may on any item), so that what a backup says of an item can be
// matched with the item. Nobody ever writes the FIFO: an operation that opens it to wait blocks. Any open of the
// FIFO or the device is seen.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/common/non_copyable.h"
#include "core/common/unix/safe_close.h"
#include "tests/support/temporary_directory.h"

namespace Testing {

inline constexpr const char* KindLabel = "trusted.kind";

// The item's own status: a link is not followed.
inline struct stat StatusOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

// A writer for a FIFO, which lets a reader that waits in its open go on; -1 when nobody reads it.
inline int OpenWriter(const std::filesystem::path& fifo) {
  return open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

// Runs `round` on a thread of its own until it has run `rounds` times or for `time`, whichever comes first. A
// round that is still running some seconds later is blocked, most likely in an open of a FIFO: that fails the
// test, and `unblock` is called until the round comes back.
inline void RunBoundedRounds(size_t rounds, std::chrono::milliseconds time, const std::function<void()>& round,
                             const std::function<void()>& unblock) {
  const auto end = std::chrono::steady_clock::now() + time;
  std::future<void> done = std::async(std::launch::async, [&] {
    for (size_t i = 0; i < rounds && std::chrono::steady_clock::now() < end; ++i)
      round();
  });
  if (done.wait_until(end + std::chrono::seconds(5)) == std::future_status::ready)
    return done.get();

  ADD_FAILURE() << "A round did not come back";
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    unblock();
  done.get();
}

class ItemSwapper : Common::NonCopyable {
public:
  static constexpr std::string_view InsideContent = "inside, and nothing else";
  static constexpr std::string_view OutsideContent = "outside: never to be read or changed";
  static constexpr mode_t OutsideMode = S_IFREG | 0600;

  // Swaps `dir`/`name` until destroyed. The file outside lies in a directory of its own. A device that this user
  // may not make is left out.
  ItemSwapper(const std::filesystem::path& dir, const std::string& name,
              std::vector<std::string> kinds = {"file", "link", "fifo"})
      : dir_(dir), name_(name), kinds_(std::move(kinds)) {
    WriteFile(outside_ / "victim", OutsideContent);
    std::filesystem::permissions(outside_ / "victim", std::filesystem::perms{OutsideMode & 07777});
    victimModified_ = StatusOf(outside_ / "victim").st_mtim;
    // Each kind is kept under a second name of its own, so that a swap is one rename of a new hard link.
    WriteFile(keep_ / "file", InsideContent);
    std::filesystem::create_symlink(outside_ / "victim", keep_ / "link");
    EXPECT_EQ(mkfifo((keep_ / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(mknod((keep_ / "socket").c_str(), S_IFSOCK | 0600, 0), 0);
    if (mknod((keep_ / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
      std::erase(kinds_, "device");
    labelled_ = true;
    for (const std::string& kind : kinds_)
      labelled_ = lsetxattr((keep_ / kind).c_str(), KindLabel, kind.data(), kind.size(), 0) == 0 && labelled_;
    for (const char* opened : {"fifo", "device"}) {
      if (std::filesystem::exists(std::filesystem::symlink_status(keep_ / opened))) {
        EXPECT_NE(inotify_add_watch(opens_.Get(), (keep_ / opened).c_str(), IN_OPEN | IN_DONT_FOLLOW), -1);
      }
    }
    swapper_ = std::thread([this] { Swap(); });
  }

  ~ItemSwapper() {
    stop_ = true;
    swapper_.join();
  }

  const std::filesystem::path& Outside() const { return outside_.Path(); }

  // Whether each item carries its kind.
  bool Labelled() const { return labelled_; }

  // As the free function, with the FIFO given a writer when a round blocks.
  void RunRounds(size_t rounds, std::chrono::milliseconds time, const std::function<void()>& round) const {
    RunBoundedRounds(rounds, time, round, [this] { Common::Descriptor writer(OpenWriter(keep_ / "fifo")); });
  }

  // Whether the file outside is as it was made.
  void ExpectOutsideUntouched() const {
    const struct stat status = StatusOf(outside_ / "victim");
    EXPECT_EQ(status.st_mode, OutsideMode);
    EXPECT_EQ(status.st_mtim.tv_sec, victimModified_.tv_sec);
    EXPECT_EQ(status.st_mtim.tv_nsec, victimModified_.tv_nsec);
    EXPECT_EQ(ReadFile(outside_ / "victim"), OutsideContent);
  }

  // Whether anybody has opened the FIFO or the device since the swapper began.
  bool FifoOrDeviceOpened() const {
    char events[4096];
    return read(opens_.Get(), events, sizeof events) > 0;
  }

private:
  void Swap() {
    const std::filesystem::path next = dir_ / ".swapped-in";
    const std::filesystem::path item = dir_ / name_;
    for (size_t round = 0; !stop_; ++round) {
      const std::string& kind = kinds_[round % kinds_.size()];
      unlink(next.c_str());
      // An item that the operation has just made gets the name back at the next round.
      if (link((keep_ / kind).c_str(), next.c_str()) == 0)
        rename(next.c_str(), item.c_str());
    }
    unlink(next.c_str());
  }

  const std::filesystem::path dir_;
  const std::string name_;
  std::vector<std::string> kinds_;
  const TemporaryDirectory outside_;
  const TemporaryDirectory keep_;
  timespec victimModified_{};
  bool labelled_ = false;
  const Common::Descriptor opens_{inotify_init1(IN_NONBLOCK | IN_CLOEXEC)};
  std::atomic<bool> stop_ = false;
  std::thread swapper_;
};

// Another user who exchanges one name of a directory with a sibling's, back and forth as fast as the system
// allows (renameat2 with RENAME_EXCHANGE), so that the name is never without an item and the same item comes back.
class NameExchanger : Common::NonCopyable {
public:
  NameExchanger(const std::filesystem::path& dir, const std::string& name, const std::string& sibling)
      : item_(dir / name), sibling_(dir / sibling), exchanger_([this] { Exchange(); }) {}

  ~NameExchanger() {
    stop_ = true;
    exchanger_.join();
  }

private:
  void Exchange() {
    while (!stop_)
      renameat2(AT_FDCWD, item_.c_str(), AT_FDCWD, sibling_.c_str(), RENAME_EXCHANGE);
  }

  const std::filesystem::path item_;
  const std::filesystem::path sibling_;
  std::atomic<bool> stop_ = false;
  std::thread exchanger_;
};

// Another user who may write a directory: whatever the operation makes under one name there is exchanged at once
// for a hard link of a file outside, which belongs to somebody else.
class HardLinkSwapper : Common::NonCopyable {
public:
  static constexpr mode_t VictimMode = S_IFREG | 0604;

  HardLinkSwapper(const std::filesystem::path& dir, const std::string& name) : item_(dir / name), next_(dir / ".next") {
    WriteFile(victim_, ItemSwapper::OutsideContent);
    EXPECT_EQ(chmod(victim_.c_str(), VictimMode & 07777), 0);
    // Root can make it somebody else's, and so tell a change of the owner apart.
    if (geteuid() == 0) {
      EXPECT_EQ(chown(victim_.c_str(), 4321, 8765), 0);
    }
    before_ = StatusOf(victim_);
    swapper_ = std::thread([this] { Swap(); });
  }

  ~HardLinkSwapper() {
    stop_ = true;
    swapper_.join();
  }

  void ExpectVictimUntouched() const {
    const struct stat status = StatusOf(victim_);
    EXPECT_EQ(status.st_mode, VictimMode);
    EXPECT_EQ(status.st_uid, before_.st_uid);
    EXPECT_EQ(status.st_gid, before_.st_gid);
    EXPECT_EQ(status.st_mtim.tv_sec, before_.st_mtim.tv_sec);
    EXPECT_EQ(status.st_mtim.tv_nsec, before_.st_mtim.tv_nsec);
    EXPECT_EQ(ReadFile(victim_), ItemSwapper::OutsideContent);
  }

private:
  void Swap() {
    std::error_code ignored;
    while (!stop_) {
      struct stat status;
      if (lstat(item_.c_str(), &status) != 0 || status.st_ino == before_.st_ino)
        continue;
      // In one step, so that the operation never finds the name without an item.
      link(victim_.c_str(), next_.c_str());
      if (renameat2(AT_FDCWD, next_.c_str(), AT_FDCWD, item_.c_str(), RENAME_EXCHANGE) == 0)
        std::filesystem::remove(next_, ignored);
    }
    std::filesystem::remove(next_, ignored);
  }

  const TemporaryDirectory outside_;
  const std::filesystem::path victim_ = outside_ / "victim";
  const std::filesystem::path item_;
  const std::filesystem::path next_;
  struct stat before_ {};
  std::atomic<bool> stop_ = false;
  std::thread swapper_;
};

} // namespace Testing
