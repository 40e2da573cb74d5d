// Every operation that acts on an item that exists already, in each of the environments that a real host brings,
// while another user swaps the item under its name. Whatever happens, nothing outside is changed, no FIFO or
// device is opened (but by the open of a file's data where the caller has no way to it but its name), and each
// call either does what it was asked or fails: none succeeds with something missing. Each row that it prints
// gives the rounds run, how many succeeded, failed and went wrong, and whether a FIFO or device was opened.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/file/unix/item_handle.h"
#include "core/file/unix/posix_dir.h"
#include "host/runtime/settings.h"
#include "tests/support/bare_host.h"
#include "tests/support/chunk_tape.h"
#include "tests/support/item_swapper.h"
#include "tests/support/process.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Testing::Chunk;
using Testing::Chunks;

constexpr long Fchmodat2 = 452;
constexpr uid_t OtherUser = 4321;
constexpr auto TimePerOperation = 300ms;
constexpr size_t RoundsPerOperation = 5'000;

// How the operations reach the file system: the environment is set up in a child process of its own, and the
// caller is the thread that runs the rounds.
struct Environment {
  const char* id; // For the test's name.
  const char* name;
  bool needsNamespace;
  std::function<bool()> enter;
  enum class Caller { Owner, OtherUser, OtherFileSystemUser } caller = Caller::Owner;
};

bool Refuse(long call, int errnum) { return Testing::RemoveSystemCall(call, errnum); }

const Environment Environments[] = {
    {"WithProc", "with /proc", false, [] { return true; }},
    {"WithoutProc", "without /proc", true, [] { return Testing::HideProc(); }},
    {"WithoutProcOrFchmodat2", "without /proc, fchmodat2 ENOSYS", true,
     [] { return Testing::HideProc() && Refuse(Fchmodat2, ENOSYS); }},
    {"WithoutProcFchmodat2Refused", "without /proc, fchmodat2 EPERM", true,
     [] { return Testing::HideProc() && Refuse(Fchmodat2, EPERM); }},
    {"WithoutThreadSelfOrFchmodat2", "/proc without thread-self, fchmodat2 ENOSYS", true,
     [] { return Testing::HideThreadSelf() && Refuse(Fchmodat2, ENOSYS); }},
    {"WithoutFchmodat2", "fchmodat2 ENOSYS", false, [] { return Refuse(Fchmodat2, ENOSYS); }},
    {"Fchmodat2Refused", "fchmodat2 EPERM", false, [] { return Refuse(Fchmodat2, EPERM); }},
    {"HostRefusesProcPaths", "host refuses /proc paths", false,
     [] {
       Host::RefuseOpeningUnder("/proc/");
       return true;
     }},
    {"AnotherUser", "another user", false, [] { return true; }, Environment::Caller::OtherUser},
    {"AnotherUserWithoutProcFchmodat2Refused", "another user, without /proc, fchmodat2 EPERM", true,
     [] { return Testing::HideProc() && Refuse(Fchmodat2, EPERM); }, Environment::Caller::OtherUser},
    {"AnotherFileSystemUser", "another file-system user", false, [] { return true; },
     Environment::Caller::OtherFileSystemUser},
    {"AnotherFileSystemUserWithoutProc", "another file-system user, without /proc", true,
     [] { return Testing::HideProc(); }, Environment::Caller::OtherFileSystemUser},
};

bool BecomeCaller(Environment::Caller caller) {
  switch (caller) {
  case Environment::Caller::OtherUser:
    return Testing::BecomeUser(OtherUser);
  case Environment::Caller::OtherFileSystemUser:
    return Testing::BecomeFileSystemUser(OtherUser);
  default:
    return true;
  }
}

template <typename... Values>
std::string Pack(Values... values) {
  return (std::string(reinterpret_cast<const char*>(&values), sizeof values) + ...);
}

Chunk MakeChunk(int kind, std::string bytes) { return {static_cast<ChunkKind>(kind), std::move(bytes)}; }

Chunk Header(uint32_t type, uint32_t mode) {
  return MakeChunk(6,
                   Pack(uint32_t{20}, type, static_cast<uint32_t>(geteuid()), static_cast<uint32_t>(getegid()), mode));
}

const Chunk SomeTimes = MakeChunk(5, Pack(int64_t{1'600'000'000'123}, int64_t{0}));

// What became of the rounds of one operation.
struct Tally {
  std::atomic<size_t> rounds = 0, succeeded = 0, failed = 0, wrong = 0;
};

// One kind of swap: it sets the item up, swaps it until it is destroyed, and judges what a backup gave.
class Swap {
public:
  virtual ~Swap() = default;
  // Whether the backup is of one item at one moment, all of it; its labels only where the caller can see them.
  virtual bool IsWhole(const Chunks& chunks, bool labelsSeen) const = 0;
  virtual void RunRounds(const std::function<void()>& round) const = 0;
  // Whether a FIFO or a device was opened. Whether anything outside changed is checked here.
  virtual bool ExpectNothingElseTouched() const = 0;
};

const Chunk* ChunkOf(const Chunks& chunks, ChunkKind kind) {
  const auto found = std::ranges::find(chunks, kind, &Chunk::kind);
  return found != chunks.end() ? &*found : nullptr;
}

uint32_t HeaderField(const Chunks& chunks, size_t offset) {
  const Chunk* header = ChunkOf(chunks, ChunkKind::ItemHeader);
  return header && header->bytes.size() >= offset + 4 ? Common::LoadUnaligned<uint32_t>(header->bytes.data() + offset)
                                                      : 0xFFFFFFFF;
}

bool CarriesLabel(const Chunks& chunks, const std::string& label) {
  const Chunk* attributes = ChunkOf(chunks, ChunkKind::ExtendedAttributes);
  return attributes && attributes->bytes.find(Testing::KindLabel + std::string(1, '\0') + label) != std::string::npos;
}

// The name goes round items of some kinds, among them a link to a victim outside and a FIFO that nobody writes.
class SwappedKinds final : public Swap {
public:
  SwappedKinds(const fs::path& dir, std::vector<std::string> kinds) : swapper_(dir, "item", std::move(kinds)) {}

  bool IsWhole(const Chunks& chunks, bool labelsSeen) const override {
    const uint32_t type = HeaderField(chunks, 4);
    const Chunk* data = ChunkOf(chunks, ChunkKind::Data);
    const char* const kinds[] = {"file", "device", nullptr, "fifo", "socket", "link"};
    const char* kind = type < std::size(kinds) ? kinds[type] : nullptr;
    if (!kind || (type == 0) != (data != nullptr))
      return false;
    if (data && data->bytes != Testing::ItemSwapper::InsideContent)
      return false;
    return !labelsSeen || !swapper_.Labelled() || CarriesLabel(chunks, kind);
  }

  void RunRounds(const std::function<void()>& round) const override {
    swapper_.RunRounds(RoundsPerOperation, TimePerOperation, round);
  }

  bool ExpectNothingElseTouched() const override {
    swapper_.ExpectOutsideUntouched();
    return swapper_.FifoOrDeviceOpened();
  }

private:
  const Testing::ItemSwapper swapper_;
};

// The name is exchanged with a sibling's, back and forth: two FIFOs told apart by their modes and their labels.
class ExchangedSibling final : public Swap {
public:
  explicit ExchangedSibling(const fs::path& dir) : dir_(dir) {
    for (const auto& [name, mode] : {std::pair{"item", 0640}, {"sibling", 0604}}) {
      EXPECT_EQ(mkfifo((dir / name).c_str(), mode), 0);
      EXPECT_EQ(chmod((dir / name).c_str(), mode), 0);
      labelled_ = lsetxattr((dir / name).c_str(), Testing::KindLabel, name, std::strlen(name), 0) == 0 && labelled_;
      EXPECT_NE(inotify_add_watch(opens_.Get(), (dir / name).c_str(), IN_OPEN | IN_DONT_FOLLOW), -1);
    }
    exchanger_.emplace(dir, "item", "sibling");
  }

  bool IsWhole(const Chunks& chunks, bool labelsSeen) const override {
    if (HeaderField(chunks, 4) != 3 || ChunkOf(chunks, ChunkKind::Data))
      return false;
    const uint32_t mode = HeaderField(chunks, 16) & 07777;
    if (mode != 0640 && mode != 0604)
      return true; // Changed by an operation of the round: there is nothing to match it with.
    return !labelsSeen || !labelled_ || CarriesLabel(chunks, mode == 0640 ? "item" : "sibling");
  }

  void RunRounds(const std::function<void()>& round) const override {
    Testing::RunBoundedRounds(RoundsPerOperation, TimePerOperation, round, [this] {
      for (const char* name : {"item", "sibling"})
        Common::Descriptor writer(Testing::OpenWriter(dir_ / name));
    });
  }

  bool ExpectNothingElseTouched() const override {
    char events[4096];
    return read(opens_.Get(), events, sizeof events) > 0;
  }

private:
  const fs::path dir_;
  bool labelled_ = true;
  const Common::Descriptor opens_{inotify_init1(IN_NONBLOCK | IN_CLOEXEC)};
  std::optional<Testing::NameExchanger> exchanger_;
};

struct Operation {
  const char* name;
  bool opensFiles; // For their data, which a caller who has no other way opens by name.
  // Counts the round as succeeded, failed or wrong.
  std::function<void(posix_dir& dir, const Swap& swap, bool labelsSeen, Tally& tally)> run;
};

// Whether this thread opens a file that it holds without its name: through the descriptor's path where the host
// opens that, or by the file's handle. Where it does neither, a FIFO or device that another swaps in at the last
// moment may be opened without waiting (and refused), which is the limit that the README states.
bool OpensHeldFilesSafely(const fs::path& dir) {
  const fs::path probe = dir / ".probe";
  Testing::WriteFile(probe, "");
  const ItemHandle held(probe.string());
  const bool safe = (DescriptorPathsWork() && HostOpensDescriptorPath(held.Descriptor())) ||
                    Common::Descriptor(OpenHeldByHandle(held.Descriptor(), dir.string(), O_RDONLY)).IsOpen();
  fs::remove(probe);
  return safe;
}

void Count(Tally& tally, const Common::Error& error) { ++(error.Failed() ? tally.failed : tally.succeeded); }

void Restore(posix_dir& dir, Chunks chunks, Tally& tally) {
  Testing::ChunkPlayer player(std::move(chunks));
  Count(tally, Testing::Restore(dir, u"item", {&player}));
}

const Operation Operations[] = {
    {"backup", true,
     [](posix_dir& dir, const Swap& swap, bool labelsSeen, Tally& tally) {
       Testing::ChunkRecorder recorder;
       if (Testing::Backup(dir, u"item", {&recorder}).Failed())
         ++tally.failed;
       else
         ++(swap.IsWhole(recorder.chunks, labelsSeen) ? tally.succeeded : tally.wrong);
     }},
    {"restore a file", true,
     [](posix_dir& dir, const Swap&, bool, Tally& tally) {
       Restore(dir, {MakeChunk(1, Pack(0)), MakeChunk(4, "restored"), SomeTimes, Header(0, 0640)}, tally);
     }},
    {"restore a FIFO", false,
     [](posix_dir& dir, const Swap&, bool, Tally& tally) {
       Restore(dir, {SomeTimes, Header(3, S_IFIFO | 0620)}, tally);
     }},
    {"restore a directory", false,
     [](posix_dir& dir, const Swap&, bool, Tally& tally) {
       Restore(dir, {MakeChunk(1, Pack(0x10)), Header(0x80, S_IFDIR | 0750)}, tally);
     }},
    {"mode", false,
     [](posix_dir& dir, const Swap&, bool, Tally& tally) {
       dir.SetUnixPermissions(u"item", 0751);
       Count(tally, dir.TakeLastError());
     }},
    {"times", false,
     [](posix_dir& dir, const Swap&, bool, Tally& tally) {
       SetItemTimesRequest request{.name = u"item", .modificationTime = 2500, .accessTime = 7000};
       dir.IOCTL(&request);
       Count(tally, dir.TakeLastError());
     }},
    {"owner", false,
     [](posix_dir& dir, const Swap&, bool, Tally& tally) {
       dir.SetUnixOwner(u"item", geteuid(), getegid());
       Count(tally, dir.TakeLastError());
     }},
};

// Runs each operation against each swap, and prints what became of the rounds.
void RunEverything(const Environment& environment) {
  const std::pair<const char*, std::function<std::unique_ptr<Swap>(const fs::path&)>> swaps[] = {
      {"file, link or FIFO",
       [](const fs::path& dir) {
         return std::make_unique<SwappedKinds>(dir, std::vector<std::string>{"file", "link", "fifo"});
       }},
      {"socket, device or link",
       [](const fs::path& dir) {
         return std::make_unique<SwappedKinds>(dir, std::vector<std::string>{"socket", "device", "link"});
       }},
      {"exchanged sibling", [](const fs::path& dir) { return std::make_unique<ExchangedSibling>(dir); }},
  };
  for (const auto& [swapName, makeSwap] : swaps) {
    for (const Operation& operation : Operations) {
      SCOPED_TRACE(std::string(environment.name) + ", " + swapName + ", " + operation.name);
      const Testing::TemporaryDirectory temp;
      // Another user works in it too.
      fs::permissions(temp.Path(), fs::perms::all);
      posix_dir dir(temp.Path());
      Tally tally;
      bool entered = true;
      bool opened = false;
      bool safely = true;
      {
        const std::unique_ptr<Swap> swap = makeSwap(temp.Path());
        bool first = true;
        swap->RunRounds([&] {
          if (std::exchange(first, false)) {
            entered = BecomeCaller(environment.caller);
            safely = OpensHeldFilesSafely(temp.Path());
          }
          if (!entered)
            return;
          ++tally.rounds;
          operation.run(dir, *swap, environment.caller != Environment::Caller::OtherUser, tally);
        });
        opened = swap->ExpectNothingElseTouched();
      }
      ASSERT_TRUE(entered) << "The rounds' thread could not take the caller's identity";
      EXPECT_EQ(tally.wrong, 0u);
      EXPECT_GT(tally.rounds, 0u);
      EXPECT_TRUE(!opened || (operation.opensFiles && !safely)) << "A FIFO or device was opened";
      std::printf("| %s | %s | %s | %zu | %zu | %zu | %zu | %s |\n", environment.name, swapName, operation.name,
                  tally.rounds.load(), tally.succeeded.load(), tally.failed.load(), tally.wrong.load(),
                  opened   ? "opened"
                  : safely ? "none"
                           : "none, by name");
    }
  }
  std::fflush(stdout);
}

void PrintTo(const Environment& environment, std::ostream* out) { *out << environment.name; }

class SwappedItems : public testing::TestWithParam<Environment> {};

TEST_P(SwappedItems, NoOperationReachesAnotherItemOrSucceedsWithSomethingMissing) {
  const Environment& environment = GetParam();
  if (environment.needsNamespace && !Testing::CanHideProc())
    GTEST_SKIP() << "Needs a mount namespace of its own";
  if (environment.caller != Environment::Caller::Owner && geteuid() != 0)
    GTEST_SKIP() << "Needs root to take another identity";
  EXPECT_EXIT(
      {
        if (!environment.enter()) {
          std::fputs("The child could not set up its environment\n", stderr);
          std::_Exit(2);
        }
        std::_Exit(Testing::RunAndReport([&] { RunEverything(environment); }) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Environments, SwappedItems, testing::ValuesIn(Environments),
                         [](const testing::TestParamInfo<Environment>& info) { return info.param.id; });

} // namespace
