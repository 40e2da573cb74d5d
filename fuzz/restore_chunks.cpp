// The input is a byte that sets the scene, then chunks: each its kind, a 16-bit length and that many bytes.
//
// Safe to run as root. The directory makes a FIFO in place of a device and points every link at a decoy inside
// the temporary directory, so even a faulty restore finds no way to anything else.

#include <sys/stat.h>

#include <algorithm>

#include "core/common/bytes.h"
#include "core/file/unix/posix_dir.h"
#include "fuzz/support.h"
#include "tests/support/chunk_tape.h"
#include "tests/support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

enum Scene : uint8_t { WithCallback = 0x01, SkipTimes = 0x02, OverFile = 0x04, OverLink = 0x08, Cancelling = 0x10 };

class HarmlessDir final : public posix_dir {
public:
  using posix_dir::posix_dir;

  void CreateDeviceNode(const char16_t* name, ItemType, uint32_t mode, uint32_t, uint32_t) override {
    posix_dir::CreateDeviceNode(name, ItemType::Fifo, mode, 0, 0);
  }

  void CreateSymLink(const char16_t* name, const char16_t* target) override {
    Fuzzing::Require(std::u16string_view(target).size() <= UINT16_MAX, "a link's target is terminated");
    posix_dir::CreateSymLink(name, u"decoy");
  }
};

Testing::Chunks ReadChunks(Common::ByteReader& reader) {
  Testing::Chunks chunks;
  ChunkKind kind{};
  uint16_t length = 0;
  std::span<const uint8_t> bytes;
  while (reader.Read(kind) && reader.Read(length) &&
         reader.ReadBytes(std::min<size_t>(length, reader.Remaining()), bytes))
    chunks.push_back({kind, {bytes.begin(), bytes.end()}});
  return chunks;
}

auto StateOf(const fs::path& path) {
  struct stat status {};
  lstat(path.c_str(), &status);
  return std::tuple(status.st_mode, status.st_uid, status.st_gid, status.st_size, status.st_mtime, status.st_ctime);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Common::ByteReader reader({data, size});
  uint8_t scene = 0;
  if (!reader.Read(scene))
    return 0;

  static const Testing::TemporaryDirectory place;
  static const fs::path item = place / "item";
  static const fs::path decoy = place / "decoy";
  static const auto decoyState = (Testing::WriteFile(decoy, "decoy"), StateOf(decoy));
  if (scene & OverLink)
    fs::create_symlink("decoy", item);
  else if (scene & OverFile)
    Testing::WriteFile(item, "old");

  HarmlessDir dir(place.Path());
  Testing::ChunkPlayer player(ReadChunks(reader));
  Testing::ScriptedCallback callback;
  if (scene & Cancelling)
    callback.cancellingCheck = scene >> 5;
  const Common::Error error = Testing::Restore(
      dir, u"item",
      {&player, scene & WithCallback ? &callback : nullptr, scene & SkipTimes ? RestoreContext::SkipTimes : 0});

  const fs::file_status status = fs::symlink_status(item);
  if (!error.Failed())
    Fuzzing::Require(fs::exists(status), "a restore that succeeds keeps its item");
  else if (!(scene & (OverFile | OverLink)))
    Fuzzing::Require(!fs::exists(status) || fs::is_directory(status), "a restore that fails leaves no partial item");
  Fuzzing::Require(StateOf(decoy) == decoyState, "no link is followed");
  fs::remove(item);
  return 0;
}
