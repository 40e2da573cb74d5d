// The input is a ZIP archive, or the volumes of a split one with a separator between them. Every item that it lists
// is described, opened and read twice.

#include <zlib.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/file/memory_file.h"
#include "core/file/unix/posix_dir.h"
#include "core/file/zip/archive_reader.h"
#include "core/file/zip/input_tree.h"
#include "fuzz/support.h"
#include "tests/support/temporary_directory.h"

namespace {

using Fuzzing::Require;

constexpr std::string_view VolumeSeparator = "<next volume>";
// Limits the numbered volumes to nine, input.z01 to input.z09. Separators after the ninth stay in
// input.zip as ordinary bytes.
constexpr char LastVolumeDigit = '9';
constexpr const char* CodePages[] = {nullptr, "cp437", "shift_jis"};

// Input without a separator becomes a file in memory; otherwise the pieces are written to a
// temporary directory and opened as volumes.
std::unique_ptr<ri_file> OpenArchive(std::string_view bytes) {
  if (bytes.find(VolumeSeparator) == bytes.npos) {
    auto file = Common::CreateMemoryFile();
    file->Write(bytes.data(), bytes.size());
    return file;
  }

  // The reader keeps its volumes open, so they may be removed at once.
  const Testing::TemporaryDirectory place;
  size_t end = 0;
  // Each round cuts off what precedes the next separator. With two separators, the first two
  // pieces become input.z01 and input.z02, and the rest becomes input.zip.
  for (char digit = '1'; digit <= LastVolumeDigit && (end = bytes.find(VolumeSeparator)) != bytes.npos; ++digit) {
    Testing::WriteFile(place / (std::string("input.z0") + digit), bytes.substr(0, end));
    bytes.remove_prefix(end + VolumeSeparator.size());
  }
  Testing::WriteFile(place / "input.zip", bytes);

  posix_dir dir(place.Path());
  Common::Error error;
  auto reader = FileZ::CreateMultiFileZipArchiveReader(dir, u"input.zip", error);
  Require(reader != nullptr, "volumes open whatever they hold");
  return reader;
}

// Nothing when the entry turns out to be damaged.
std::optional<std::string> ReadToEnd(i_file& file, size_t pieceSize) {
  std::string content;
  std::string piece(pieceSize, '\0');
  size_t count = 0;
  // A read that delivers nothing ends the loop, at the end as well as after a failure; only
  // TakeLastError tells them apart.
  do {
    file.Read(piece.data(), piece.size(), &count);
    content.append(piece, 0, count);
  } while (count != 0);
  return file.TakeLastError().Failed() ? std::nullopt : std::optional(content);
}

// The two piece sizes make the reads break at different places. Two damaged readings compare
// equal, as both are empty optionals, but an entry that fails just once is a finding.
void ReadEntry(si_file& file) {
  const std::optional<std::string> content = ReadToEnd(file, 10'000);
  if (content) {
    FileZ::ZippedItemInfoRequest request;
    file.IOCTL(&request);
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef*>(content->data()), content->size());
    // The CRC is compared with the upper 32 bits of the request's answer, hence the shift.
    Require(content->size() == file.GetSize() && crc == request.info >> 32, "what reads well has its size and CRC");
  }
  file.Rewind();
  Require(ReadToEnd(file, 777) == content, "a second reading gives what the first did");
}

// Checks one level and recurses into its directories. Directories are opened and read as files
// too, because ReadEntry comes before the type check.
void Walk(si_dir& dir) {
  for (const std::unique_ptr<i_dir::iterator> item(dir.GetIterator()); !item->Failed(); item->Next()) {
    const std::u16string name = item->FileName();
    Require(!name.empty() && name != u"." && name != u".." && name.find(u'/') == name.npos, "a name is one step down");
    const std::unique_ptr<si_file> file(dir.OpenFile(name.c_str(), LockMode::Ranges));
    Require(file != nullptr, "what is listed opens by its name");
    ReadEntry(*file);

    if (item->FileType() >= ItemType::Directory) {
      const std::unique_ptr<i_dir> below(dir.OpenDir(item.get()));
      Require(below && dir.CompareLocation(below.get()) == DirLocation::Below, "a listed directory lies below");
      // The cast throws std::bad_cast, which nothing here catches, if the directory below is not
      // an si_dir.
      Walk(dynamic_cast<si_dir&>(*below));
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Common::Error error;
  // The input's length picks the code page, so no byte of the archive is spent on it: 7 bytes give
  // 7 % 3 = 1, which is cp437.
  const auto root = FileZ::OpenZippedDirectory(OpenArchive({reinterpret_cast<const char*>(data), size}),
                                               CodePages[size % std::size(CodePages)], error);
  // Both sides must agree: a tree together with an error is a finding, and so is neither.
  Require((root == nullptr) == error.Failed(), "the outcome is a tree or an error");
  if (root)
    Walk(*root);
  return 0;
}
