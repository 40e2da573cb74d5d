/*
 * Opens ZIP archives as directory trees and checks names, contents, metadata and errors. The
 * archives come from the project's own writer, from command-line tools, from Python, or from
 * records assembled field by field. Most tests turn an archive into a map from path to content, in
 * which directories end in a slash, and compare it with the map it was made from. Others damage
 * chosen bytes and expect a given error code. Opened files and iterators are often used after
 * their root is gone, so they must keep the archive alive themselves.
 */
#include "core/file/zip/input_tree.h"

#include <gmock/gmock.h>
#include <zlib.h>

#include <thread>

#include "core/common/bytes.h"
#include "core/file/unix/current_dir.h"
#include "core/file/unix/name_conversion.h"
#include "core/file/unix/time_zone.h"
#include "core/file/zip/archive_reader.h"
#include "core/file/zip/archive_writer.h"
#include "core/file/zip/formatter.h"
#include "core/file/zip/record_times.h"
#include "core/file/zip/records.h"
#include "core/include/file/error_codes.h"
#include "tests/support/posix_fixture.h"
#include "tests/zip/archive_builder.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;
using Testing::ArchiveOf;
using Testing::Codes;
using Testing::CodesOf;
using Testing::FileTree;
using Testing::Own;

// Up to the first short read, so the size that the archive claims is never relied on.
std::string ReadAll(i_file& file) {
  std::string content;
  char buffer[1000];
  // The piece is appended in the loop's last expression, so the final short one is kept as well. A
  // failed read also ends the loop, and the callers look at the file's error afterwards.
  for (size_t count = sizeof buffer; count == sizeof buffer; content.append(buffer, count))
    file.Read(buffer, sizeof buffer, &count);
  return content;
}

// Adds everything below the directory to the tree, depth first, and returns the first error.
// Entries read before that error stay in the tree.
Common::Error ReadTree(i_dir& directory, const std::string& prefix, FileTree& tree) {
  const auto item = Own(directory.GetIterator());
  for (; !item->Failed(); item->Next()) {
    const std::string path = prefix + ToNativeName(item->FileName());
    const ItemType type = item->FileType();
    Common::Error error;
    // Asking for the name or type can itself fail. The loop then ends, and the item's error is
    // returned below.
    if (item->Failed())
      break;
    if (type == ItemType::File) {
      const auto file = Own(directory.OpenFile(item.get(), LockMode::WholeFile));
      tree[path] = ReadAll(*file);
      error = file->TakeLastError();
    } else {
      // Indexing alone creates the entry, so an empty directory is recorded too.
      tree[path + '/'];
      error = ReadTree(*Own(directory.OpenDir(item.get())), path + '/', tree);
    }
    if (error.Failed())
      return error;
  }
  // An iterator ends by failing with EndOfData, which is the regular end here and no error.
  return item->LastError().Code() == Errors::EndOfData ? Common::SuccessError : item->LastError();
}

Common::Error ReadArchive(std::unique_ptr<ri_file> archive, FileTree& tree) {
  Common::Error error;
  const auto root = OpenZippedDirectory(std::move(archive), nullptr, error);
  // There is either a root or an error, not both and not neither.
  EXPECT_NE(root != nullptr, error.Failed());
  return root ? ReadTree(*root, "", tree) : error;
}

FileTree TreeOf(std::unique_ptr<ri_file> archive) {
  FileTree tree;
  EXPECT_EQ(CodesOf(ReadArchive(std::move(archive), tree)), Codes{});
  return tree;
}

std::unique_ptr<si_dir> Open(const std::string& archive, const char* codePage = nullptr) {
  Common::Error error;
  auto root = OpenZippedDirectory(Testing::FileOf(archive), codePage, error);
  EXPECT_EQ(CodesOf(error), Codes{});
  return root;
}

std::string Content(i_dir& directory, const char16_t* name) {
  const auto file = Own(directory.OpenFile(name, LockMode::WholeFile));
  // No file at all is told apart from an empty one, which gives "".
  return file ? ReadAll(*file) : "(none)";
}

// Overwrites bytes at an offset from the first place where the signature occurs. The type of the
// value sets how many: a char changes 1, a uint16_t 2 and an int 4. The signature has to be in the
// archive.
template <typename Value>
std::string Patched(std::string archive, const char* signature, size_t offset, Value value) {
  Common::StoreUnaligned(archive.data() + archive.find(signature) + offset, value);
  return archive;
}

class InputTreeTest : public testing::Test {
protected:
  // The files of `tree_` in the folder "source", packed there by a shell command into "../a.zip".
  FileTree ReadPackedBy(const std::string& command) {
    const Testing::TemporaryDirectory temp;
    std::filesystem::create_directory(temp / "source");
    // A directory has to come before its files in the tree, or writing them would have no place to
    // go.
    for (const auto& [path, content] : tree_) {
      if (path.ends_with('/'))
        std::filesystem::create_directory(temp / "source" / path);
      else
        Testing::WriteFile(temp / "source" / path, content);
    }
    // The command runs inside "source", so "../a.zip" lands next to it and is not packed into
    // itself.
    EXPECT_TRUE(Testing::RunArchiver({"env", "-C", temp / "source", "sh", "-c", command}));
    // Has to happen before the return, since the temporary directory goes away with this scope.
    return ReadVolumes(temp / "a.zip");
  }

  // Takes the path of the last volume, from which the reader finds the others. An archive in one
  // file is simply its own last volume.
  FileTree ReadVolumes(const std::filesystem::path& last) {
    Common::Error error;
    auto volumes = CreateMultiFileZipArchiveReader(*OpenCurrentDir(), last.u16string().c_str(), error);
    EXPECT_EQ(CodesOf(error), Codes{});
    return volumes ? TreeOf(std::move(volumes)) : FileTree();
  }

  FileTree tree_ = Testing::MixedTree();
};

TEST_F(InputTreeTest, ReadsBackWhatWeWrote) {
  // Looks like an end record inside the comment. Its last two bytes claim a comment of 0x0101 =
  // 257 bytes, but 300 follow, so it does not reach the end of the file. A reader that searches
  // backwards meets it before the real one.
  const std::string misleadingComment = "PK\5\6" + std::string(16, '\1') + "\1" + '\1' + std::string(300, ' ');
  for (const uint32_t level : {CompressionLevel::Stored, CompressionLevel::Highest, CompressionLevel::HuffmanOnly})
    EXPECT_TRUE(TreeOf(Testing::FileOf(ArchiveOf(tree_, level, misleadingComment.c_str()))) == tree_);
  EXPECT_EQ(TreeOf(Testing::FileOf(ArchiveOf({}, CompressionLevel::Default))), FileTree{});
  // The name is stored in the code page, and the reader needs the same one to find "я" again.
  EXPECT_EQ(Content(*Open(ArchiveOf({{"я", "text"}}, CompressionLevel::Default, "", "cp866"), "cp866"), u"я"), "text");
}

TEST_F(InputTreeTest, ReadsBackOurSplitArchives) {
  const FileTree tree{{"a/", ""}, {"a/a/", ""}, {"a/a/b", Testing::Noise(300)}, {"c", ""}, {"d", "text"}};
  // Seventeen sizes from 110 to 1086. The step of 61 moves the cuts to ever new places among the
  // headers, data and central records, and 300 bytes of noise do not fit into the smaller volumes.
  for (int64_t volumeSize = 110; volumeSize < 1100; volumeSize += 61) {
    const Testing::TemporaryDirectory temp;
    Common::Error error;
    const auto writer = CreateMultiFileZipArchiveWriter(OpenCurrentDir().get(), (temp / "a.zip").u16string().c_str(),
                                                        nullptr, {.maxVolumeSize = volumeSize}, error);
    ASSERT_FALSE(Testing::WriteArchive(*writer, tree, CompressionLevel::Default).Failed());
    EXPECT_EQ(ReadVolumes(temp / "a.zip"), tree) << volumeSize;
  }
}

TEST_F(InputTreeTest, ReadsArchivesOfOtherTools) {
  // Besides plain archives these cover stored entries in volumes of 64 KiB, output into a pipe,
  // where the tool cannot go back to fill in sizes, and ZIP64 forms forced on small files.
  for (const char* command :
       {"zip -qr ../a.zip .", "zip -qr0 -s 64k ../a.zip .", "zip -qr - . | cat > ../a.zip", "zip -qr -fz ../a.zip .",
        "bsdtar --format zip -cf ../a.zip *", "bsdtar --format zip -cf - . | cat > ../a.zip",
        "bsdtar --format zip --options zip:zip64 -cf ../a.zip *"})
    EXPECT_TRUE(ReadPackedBy(command) == tree_) << command;
}

TEST_F(InputTreeTest, Zip64EndRecordsBeginPast65535Entries) {
  const Testing::TemporaryDirectory temp;
  FileTree tree{{"last", "text"}};
  // 65,535 entries still go into the plain end record; one more needs the ZIP64 one. The second
  // round keeps the tree and adds that single directory.
  for (const size_t count : {0xFFFF, 0x10000}) {
    while (tree.size() < count)
      tree[std::to_string(tree.size()) + '/'];
    const std::string archive = ArchiveOf(tree, CompressionLevel::Stored);
    // With an empty comment the end of the file is made of the ZIP64 end record of 56 bytes, its
    // locator of 20 and the plain end record of 22, which makes 98.
    EXPECT_EQ(archive.substr(archive.size() - 98, 4) == "PK\6\6", count == 0x10000);
    Testing::WriteFile(temp / "a.zip", archive);
    // Other programs have to accept the archive as well, so that an error shared by this writer
    // and this reader would not go unseen.
    EXPECT_TRUE(Accepts(Testing::Judge::Unzip, temp / "a.zip"));
    EXPECT_TRUE(Accepts(Testing::Judge::SevenZip, temp / "a.zip"));

    const auto root = Open(archive);
    ASSERT_TRUE(root);
    EXPECT_EQ(Content(*root, u"last"), "text");
  }
}

TEST_F(InputTreeTest, ReadsSizesAndOffsetsAtAndBeyondTheZip64Marker) {
  const Testing::TemporaryDirectory temp;
  const auto disk = OpenCurrentDir();
  const std::u16string path = (temp / "a.zip").u16string();
  constexpr int64_t Marker = 0xFFFFFFFF;
  // The header of "hole" has 30 + 4 bytes and its descriptor 16. A size of Marker - 50 therefore
  // puts the next header exactly at the marker, while the size itself still fits in 32 bits.
  constexpr int64_t HeaderAndDescriptor = 34 + 16;
  for (const int64_t size : {Marker - HeaderAndDescriptor, Marker, int64_t{5} << 30}) {
    SCOPED_TRACE(size);
    {
      // The inner scope closes the output before the same path is opened for reading.
      const auto output = Own(disk->Create(path.c_str(), LockMode::WholeFile, nullptr));
      LowLevel::ZipFormatter formatter(CompressionLevel::Stored, nullptr);
      LowLevel::ZipEntryInfo hole{.attributes = 0, .name = u"hole"};
      LowLevel::ZipEntryInfo text{.attributes = 0, .name = u"text"};
      formatter.WriteLocalHeader(output.get(), hole);
      // Moves on without writing, so gigabytes need not be produced. The CRC given for the entry
      // is a mere 0, and below its size is checked but its content is not read.
      output->Skip(size);
      formatter.WriteDataDescriptor(output.get(), 0, size, size);
      formatter.WriteLocalHeader(output.get(), text);
      output->o_file::Write("123456789", 9);
      formatter.WriteDataDescriptor(output.get(), 0xCBF43926, 9, 9);
      formatter.WriteCentralDirectory(output.get());
      ASSERT_FALSE(formatter.WriteEndRecords(output.get(), "").Failed());
    }

    Common::Error error;
    const auto root = OpenZippedDirectory(Own(disk->OpenFile(path.c_str(), LockMode::WholeFile)), nullptr, error);
    ASSERT_EQ(CodesOf(error), Codes{});
    // The size must come back whole although the 32-bit field holds a marker in the two larger
    // cases.
    EXPECT_EQ(Own(root->GetIterator(u"hole"))->Size(), static_cast<uint64_t>(size));
    // Reading "text" proves its header offset, which lies at or beyond the marker each time.
    EXPECT_EQ(Content(*root, u"text"), "123456789");
  }
}

TEST_F(InputTreeTest, NoChangedOrMissingByteGivesWrongData) {
  const FileTree tree{{"first", Testing::Noise(60, 3)}, {"other", ""}};
  for (const uint32_t level : {CompressionLevel::Stored, CompressionLevel::Default}) {
    const std::string archive = ArchiveOf(tree, level);
    // Tries every length short of the whole, and every byte with its lowest bit, its highest bit
    // or all bits flipped. A shortened archive has to fail; a changed one may be read, provided
    // that no wrong content comes out.
    for (size_t offset = 0; offset < archive.size(); ++offset) {
      FileTree cut;
      EXPECT_TRUE(ReadArchive(Testing::FileOf(archive.substr(0, offset)), cut).Failed()) << offset;

      for (const char change : {'\x01', '\x80', '\xFF'}) {
        std::string damaged = archive;
        damaged[offset] ^= change;
        FileTree read;
        if (ReadArchive(Testing::FileOf(damaged), read).Failed())
          continue;
        // Nothing protects a name or the attributes.
        EXPECT_EQ(read.size(), tree.size()) << offset;
        // A file whose name was changed has no counterpart and is let through. Under a name from
        // the original tree, the content must be the original one.
        for (const auto& [path, content] : read)
          EXPECT_TRUE(!tree.contains(path) || tree.at(path) == content) << offset;
      }
    }
  }
}

TEST_F(InputTreeTest, AnEntryThatCannotBeReadSaysWhyAndKeepsSayingIt) {
  // The data is stored, so in the local record it begins at 31, after 30 fixed bytes and the name
  // of one. In the central record the extra fields begin at 47, which puts the size of the first
  // one at 49.
  const std::string archive = ArchiveOf({{"a", "text"}}, CompressionLevel::Stored);
  const char* const local = "PK\3\4";
  const char* const central = "PK\1\2";
  const std::pair<std::string, uint32_t> cases[] = {
      {Patched(archive, local, 8, uint16_t{12}), Errors::NotSupported},     // Method.
      {Patched(archive, local, 6, uint16_t{0x0809}), Errors::NotSupported}, // Encrypted.
      {Patched(archive, local, 31, 'T'), Errors::Corrupted},                // Data.
      {Patched(archive, central, 20, 0x7FFFFFFF), Errors::Corrupted},       // Runs past the archive's end.
      {Patched(archive, central, 24, 3), Errors::Corrupted},                // Longer than it claims.
      {Patched(archive, central, 24, 5), Errors::Corrupted},                // Shorter.
      {Patched(archive, central, 24, 0xFFFFFFFF), Errors::Corrupted},       // Markers without a ZIP64 field.
      {Patched(archive, central, 42, 0xFFFFFFFF), Errors::Corrupted},
      {Patched(archive, central, 34, uint16_t{1}), Errors::Corrupted},  // On a volume that is not there.
      {Patched(archive, central, 49, uint16_t{99}), Errors::Corrupted}, // A field larger than all fields.
  };
  for (const auto& [damaged, code] : cases) {
    // The root is a temporary and is gone after this statement, while the file is used on.
    const auto file = Own(Open(damaged)->OpenFile(u"a", LockMode::WholeFile));
    // TakeLastError clears the error, so the second round shows that the next read reports it
    // again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      // The size is whatever the damaged record claims, up to 2 GiB, so the buffer is capped.
      std::string buffer(std::min<uint64_t>(file->GetSize(), 100), '\0');
      file->Read(buffer.data(), buffer.size());
      EXPECT_EQ(file->TakeLastError().Code(), code) << &damaged - &cases[0].first;
    }
  }

  // A marker without its ZIP64 field leaves both sizes unknown, and they read as 0. The iterator
  // tells the damage when it moves on, where a sound archive would give EndOfData.
  const auto item = Own(Open(Patched(archive, central, 24, 0xFFFFFFFF))->GetIterator());
  EXPECT_EQ(item->Size() + item->SizeOnDisk(), 0u);
  item->Next();
  EXPECT_EQ(item->LastError().Code(), Errors::Corrupted);
}

TEST_F(InputTreeTest, DescribesItems) {
  Testing::FaultyOutput output;
  const auto writer = CreateZippedODirectory(&output, CompressionLevel::Default, "", nullptr);
  // The second call goes to the directory "a/" that the first one returned, so this makes "a/b/".
  writer->CreateDir({.name = u"a/"})->CreateDir({.name = u"b/"}).reset();
  const auto entry = writer->CreateFile(
      {.name = u"a/c", .attributes = 0x81A40021, .creationTime = -5, .modificationTime = 1'614'834'367'123});
  entry->Write("123456789", 9);
  // The entry is flushed before the writer, which completes the archive; output.bytes is read
  // after both.
  entry->Flush();
  writer->Flush();
  const auto root = Open(output.bytes);

  const auto item = Own(root->GetIterator(u"/a/c"));
  ZippedItemInfoRequest request;
  item->IOCTL(&request);
  // The CRC-32 of the content is in the upper 32 bits.
  EXPECT_EQ(request.info, 0xCBF43926'00000000);
  EXPECT_EQ(std::u16string(item->FileName()), u"c");
  // Deflating makes these 9 bytes larger: 3 bits of block header, 9 codes of 8 bits and an end
  // code of 7 are 82 bits, so 11 bytes. Of the attributes the low half comes back without the Unix
  // mode in the upper 16 bits.
  EXPECT_EQ(std::tuple(item->Size(), item->SizeOnDisk(), item->DOSAttributes()), std::tuple(9u, 11u, 0x21u));
  // Both times come back to the millisecond, even the one before 1970, which the DOS field could
  // not hold. The access time was not given and reads as 0.
  EXPECT_EQ(std::tuple(item->CreationTime(), item->ModificationTime(), item->AccessTime()),
            std::tuple(-5, 1'614'834'367'123, 0));
  // An iterator made for one path ends after that item. From then on it has no attributes and
  // opens nothing.
  item->Next();
  EXPECT_EQ(item->TakeLastError().Code(), Errors::EndOfData);
  EXPECT_EQ(item->DOSAttributes(), i_dir::iterator::Unknown);
  EXPECT_FALSE(root->OpenDir(item.get()) || root->OpenFile(item.get(), LockMode::WholeFile));

  EXPECT_EQ(Own(root->GetSelfIterator())->FileType(), ZippedRootType);
  // A directory at the top of the archive has a type of its own; one level deeper it is an
  // ordinary directory.
  EXPECT_EQ(Own(root->GetIterator(u"a/"))->FileType(), ZippedTopDirectoryType);
  EXPECT_EQ(Own(root->GetIterator(u"a/b"))->FileType(), ItemType::Directory);

  Own(root->OpenDir(u"a"))->IOCTL(&request);
  // The request still held the CRC from above, so 0 shows that the directory overwrote it.
  EXPECT_EQ(request.info, 0u);
  Own(root->OpenFile(u"a/c", LockMode::WholeFile))->IOCTL(&request);
  EXPECT_EQ(request.info, 0xCBF43926'00000000);
}

TEST_F(InputTreeTest, ReadsTheCentralRecordsOfOtherWriters) {
  using namespace LowLevel;
  using Testing::BytesOf;
  using Testing::FieldOf;
  // Both fields hold more than is used of them, and what is left over would not pass for a field.
  const std::string surplus(6, '\xFF');
  // The access time is 1980-01-01 00:00 in local time, the value that stands for "not known" in
  // the DOS field. It is expected to read as 0 here too.
  const NtfsTimes times{.modification = EncodeFileTime(5),
                        .access = EncodeFileTime(315'532'800'000 + GetTimeZoneBias())};
  // The attribute with tag 9 comes first and has to be stepped over to reach the times under tag
  // 1.
  const std::string ntfs = FieldOf(NtfsField::Tag, "...." + FieldOf(9, surplus) + FieldOf(1, BytesOf(times) + surplus));
  const std::string zip64 = FieldOf(Zip64Values::Tag, BytesOf(Zip64Values{.uncompressedSize = 7}) + surplus);

  // The two fields may come in either order.
  for (const std::string& extra : {ntfs + zip64, zip64 + ntfs}) {
    const CentralHeader header{.uncompressedSize = Zip64Marker32,
                               .nameLength = 1,
                               .extraLength = static_cast<uint16_t>(extra.size()),
                               .externalAttributes = 0x41ED0001}; // A directory only by its Unix mode.
    // There is no local entry at all, so whatever the iterator describes comes from the central
    // record. The DOS attributes say just 0x01, and the directory bit 0x10 is added because of the
    // Unix mode, which gives 0x11.
    const auto item = Own(Open(Testing::ArchiveOfRecords("", BytesOf(header) + 'a' + extra, 1))->GetIterator());
    EXPECT_EQ(std::tuple(item->Size(), item->DOSAttributes(), item->ModificationTime(), item->AccessTime()),
              std::tuple(7u, 0x11u, 5, 0));
  }
}

// A ZIP64 field holds no tags for its values: they come in the order uncompressed size, compressed
// size, offset, disk, and the unmarked ones are left out. The same first 8 bytes are thus a size
// in one record and the offset in another.
TEST_F(InputTreeTest, ReadsFromZip64FieldsOnlyTheValuesThatTheRecordMarks) {
  using namespace LowLevel;
  using Testing::BytesOf;
  const std::string data = "text";
  // The real CRC is needed, because content that does not match it is reported as corrupted.
  const auto crc = static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
  // The local header gives the true sizes in every case, so the layouts differ in the central
  // record alone.
  const std::string entry =
      BytesOf(LocalHeader{.crc = crc, .compressedSize = 4, .uncompressedSize = 4, .nameLength = 1}) + 'a' + data;
  const std::string four = BytesOf(uint64_t{4});
  const std::string zero = BytesOf(uint64_t{0});
  const std::string disk = BytesOf(uint32_t{0});
  constexpr uint32_t M = Zip64Marker32;
  constexpr uint16_t M16 = Zip64Marker16;

  struct Layout {
    uint32_t uncompressed, compressed, offset;
    uint16_t disk;
    std::string zip64; // The field's content; none when empty.
    uint32_t code;
  };
  const Layout layouts[] = {
      {M, 4, 0, 0, four, 0},                               // The uncompressed size alone.
      {M, M, 0, 0, four + four, 0},                        // Both sizes, as for a file of 4 GiB or more.
      {4, 4, M, 0, zero, 0},                               // The offset alone, as for an entry placed past 4 GiB.
      {4, 4, 0, M16, disk, 0},                             // The disk alone.
      {M, M, M, M16, four + four + zero + disk, 0},        // All of them, as we write it.
      {M, 4, 0, 0, four + "later fields or padding", 0},   // More than the markers ask for.
      {4, 4, 0, 0, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 0}, // Nothing marked: the field is not read.
      {M, M, 0, 0, four, Errors::Corrupted},               // Shorter than its markers need.
      {4, 4, M, 0, "", Errors::Corrupted},                 // No field for a marker.
  };
  for (const Layout& layout : layouts) {
    // An empty string stands for no field at all, not for a field without content.
    const std::string extra = layout.zip64.empty() ? "" : Testing::FieldOf(Zip64Values::Tag, layout.zip64);
    const CentralHeader record{.crc = crc,
                               .compressedSize = layout.compressed,
                               .uncompressedSize = layout.uncompressed,
                               .nameLength = 1,
                               .extraLength = static_cast<uint16_t>(extra.size()),
                               .disk = layout.disk,
                               .headerOffset = layout.offset};
    const auto root = Open(Testing::ArchiveOfRecords(entry, BytesOf(record) + 'a' + extra, 1));
    const auto file = Own(root->OpenFile(u"a", LockMode::WholeFile));
    // A bad record must not yield a part of the data: the content is empty and the error waits in
    // the file.
    EXPECT_EQ(ReadAll(*file), layout.code ? "" : data) << &layout - layouts;
    EXPECT_EQ(file->TakeLastError().Code(), layout.code) << &layout - layouts;
  }
}

// Made by Python's zipfile with its ZIP64 limit lowered to 100 bytes, so that small entries take the forms of
// large ones: the manifest has both sizes in its ZIP64 field, the last entry its offset alone. The directory entry
// was made from a ZipInfo, whose attributes do not say that it is one.
constexpr char PythonArchive[] =
    "\x50\x4B\x03\x04\x14\x00\x00\x00\x00\x00\x83\x18\x22\x58\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x09\x00"
    "\x00\x00\x4D\x45\x54\x41\x2D\x49\x4E\x46\x2F\x50\x4B\x03\x04\x2D\x00\x00\x00\x08\x00\x83\x18\x22\x58\x0D\xCB\x5B"
    "\x28\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x14\x00\x14\x00\x4D\x45\x54\x41\x2D\x49\x4E\x46\x2F\x4D\x41\x4E\x49\x46\x45"
    "\x53\x54\x2E\x4D\x46\x01\x00\x10\x00\x8A\x00\x00\x00\x00\x00\x00\x00\x1C\x00\x00\x00\x00\x00\x00\x00\xF3\x4D\xCC"
    "\xCB\x4C\x4B\x2D\x2E\xD1\x0D\x4B\x2D\x2A\xCE\xCC\xCF\xB3\x52\x30\xD4\x33\xE0\xE5\xF2\xA5\xBF\x30\x00\x50\x4B\x03"
    "\x04\x14\x00\x00\x00\x00\x00\x83\x18\x22\x58\x20\x30\x3A\x36\x06\x00\x00\x00\x06\x00\x00\x00\x05\x00\x00\x00\x61"
    "\x2E\x74\x78\x74\x68\x65\x6C\x6C\x6F\x0A\x50\x4B\x01\x02\x14\x03\x14\x00\x00\x00\x00\x00\x83\x18\x22\x58\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x09\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x00\x00\x00\x00"
    "\x4D\x45\x54\x41\x2D\x49\x4E\x46\x2F\x50\x4B\x01\x02\x2D\x03\x2D\x00\x00\x00\x08\x00\x83\x18\x22\x58\x0D\xCB\x5B"
    "\x28\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x14\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x27\x00\x00\x00\x4D"
    "\x45\x54\x41\x2D\x49\x4E\x46\x2F\x4D\x41\x4E\x49\x46\x45\x53\x54\x2E\x4D\x46\x01\x00\x10\x00\x8A\x00\x00\x00\x00"
    "\x00\x00\x00\x1C\x00\x00\x00\x00\x00\x00\x00\x50\x4B\x01\x02\x2D\x03\x2D\x00\x00\x00\x00\x00\x83\x18\x22\x58\x20"
    "\x30\x3A\x36\x06\x00\x00\x00\x06\x00\x00\x00\x05\x00\x0C\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\xFF\xFF\xFF"
    "\xFF\x61\x2E\x74\x78\x74\x01\x00\x08\x00\x89\x00\x00\x00\x00\x00\x00\x00\x50\x4B\x06\x06\x2C\x00\x00\x00\x00\x00"
    "\x00\x00\x2D\x00\x2D\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00"
    "\x00\x00\xCC\x00\x00\x00\x00\x00\x00\x00\xB2\x00\x00\x00\x00\x00\x00\x00\x50\x4B\x06\x07\x00\x00\x00\x00\x7E\x01"
    "\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x50\x4B\x05\x06\x00\x00\x00\x00\x03\x00\x03\x00\xCC\x00\x00\x00\xB2\x00"
    "\x00\x00\x00\x00";

TEST_F(InputTreeTest, ReadsAnArchiveOfPythonsZipfile) {
  // Six lines of 23 bytes make 138, above the lowered limit of 100.
  const std::string manifest = [] {
    std::string lines;
    for (int i = 0; i < 6; ++i)
      lines += "Manifest-Version: 1.0\r\n";
    return lines;
  }();
  const FileTree expected{{"META-INF/", ""}, {"META-INF/MANIFEST.MF", manifest}, {"a.txt", "hello\n"}};
  // The length is given because the bytes include NULs. One is taken off for the NUL that ends the
  // literal and is not part of the archive.
  EXPECT_EQ(TreeOf(Testing::FileOf({PythonArchive, sizeof PythonArchive - 1})), expected);
}

TEST_F(InputTreeTest, KeepsNamesThatAreNotUtf8ApartAndAsTheirBytes) {
  // The tool flags every name as UTF-8. The two first are Latin-1, the third spells a surrogate, and the fourth lies
  // in the range that the file-name conversion uses for its escapes of single bytes.
  tree_ = {{"caf\xE9", "e acute"},
           {"caf\xE8", "e grave"},
           {"caf\xED\xA0\x80", "surrogate"},
           {"caf\xEF\xA3\xA9", "private"},
           {"caf\xC3\xA9", "UTF-8"}};
  // The names are converted to UTF-16 and back on the way, so equality means that all five stay
  // apart and regain their exact bytes.
  EXPECT_EQ(ReadPackedBy("bsdtar --format zip -cf ../a.zip *"), tree_);
}

TEST_F(InputTreeTest, ReportsRecordsThatGiveOneName) {
  // Going up from the root stays at the root, so "../up" and "up" meet, as do "a/./b" and "a/b".
  // "f" is both a file and a directory. "d/" and "d/./" are one directory given twice.
  const std::string archive = ArchiveOf({{"../up", "1"},
                                         {"up", "2"},
                                         {"a/./b", "3"},
                                         {"a/b", "4"},
                                         {"f", "5"},
                                         {"f/", ""},
                                         {"d/", ""},
                                         {"d/./", ""},
                                         {"d/e", "6"}},
                                        CompressionLevel::Stored);
  const auto root = Open(archive);
  for (const char16_t* name : {u"up", u"a/b", u"f"}) {
    // The file can be opened even so. Which record is meant cannot be told, so reading gives
    // nothing and then the error.
    const auto file = Own(root->OpenFile(name, LockMode::WholeFile));
    EXPECT_EQ(ReadAll(*file), "");
    EXPECT_EQ(file->TakeLastError().Code(), Errors::Corrupted) << Common::ToUtf8(name);
  }
  // The request to the root takes another way to the file and has to report the same conflict.
  OpenZippedRootFileRequest request{.name = u"up", .nameLength = 2};
  root->IOCTL(&request);
  ASSERT_TRUE(request.file);
  EXPECT_EQ(request.file->TakeLastError().Code(), Errors::Corrupted);

  // Two directory entries of one directory name the same thing.
  FileTree tree;
  // Conflicts elsewhere in the archive do not spoil this directory. Reading the whole tree, as
  // below, does run into them.
  EXPECT_EQ(ReadTree(*Own(root->OpenDir(u"d")), "d/", tree).Code(), 0u);
  EXPECT_EQ(tree, (FileTree{{"d/e", "6"}}));
  EXPECT_EQ(ReadArchive(Testing::FileOf(archive), tree).Code(), Errors::Corrupted);

  // A file cannot be the root.
  Common::Error error;
  // "x/.." leads back to the root, and the record is a file. Here opening the archive fails as a
  // whole, since there is no tree without a root.
  EXPECT_FALSE(
      OpenZippedDirectory(Testing::FileOf(ArchiveOf({{"x/..", "7"}}, CompressionLevel::Stored)), nullptr, error));
  EXPECT_EQ(error.Code(), Errors::Corrupted);
}

TEST_F(InputTreeTest, ResolvesPathsWithinTheTree) {
  const FileTree tree{{"../up", "up"}, {"a.x", "x"}, {"a/", ""}, {"a/../", ""}, {"a/y", "y"}, {"b/c", "c"}};
  const std::string archive = ArchiveOf(tree, CompressionLevel::Stored);
  // "a/../" names the root itself and so adds no item, and "../up" appears as "up".
  EXPECT_EQ(TreeOf(Testing::FileOf(archive)), (FileTree{{"a.x", "x"}, {"a/", ""}, {"a/y", "y"}, {"up", "up"}}));

  const auto root = Open(archive);
  const auto a = Own(root->OpenDir(u"a"));
  // In turn: a path within "a", one that climbs past the root and stops there, one that starts at
  // the root and has a doubled slash, and a file that exists only in "b".
  EXPECT_EQ(Content(*a, u"./y") + Content(*a, u"../../a.x") + Content(*a, u"/b//c") + Content(*a, u"c"), "yxc(none)");
  // A name that is not found gives null but leaves no error in the directory.
  EXPECT_FALSE(a->Failed());
  EXPECT_EQ(std::u16string(a->GetDirPath()), u"/a/");
  EXPECT_EQ(root->CompareLocation(a.get()), DirLocation::Below);
  // The comparison tells whether the argument lies below the object. The other way round there is
  // no "above", just Unrelated.
  EXPECT_EQ(a->CompareLocation(root.get()), DirLocation::Unrelated);

  // "new" does not exist and need not: the parent of the path is what gets opened.
  const char16_t* path = u"a/new/";
  EXPECT_EQ(a->CompareLocation(Own(root->OpenParentDir(&path)).get()), DirLocation::Same);
  EXPECT_EQ(root->CompareLocation(Own(a->OpenDir(u"..")).get()), DirLocation::Same);
  EXPECT_EQ(root->CompareLocation(Own(a->OpenSpecialDir(SpecialDir::ArchiveRoot)).get()), DirLocation::Same);
  EXPECT_FALSE(a->OpenSpecialDir(SpecialDir::Home));
  EXPECT_EQ(a->TakeLastError().Code(), Errors::NotSupported);

  // The iterators are temporaries, so the identifiers must stand on their own. They also work from
  // another directory: the root finds "y" of "a" by its identifier.
  const auto directoryId = Own(Own(a->GetSelfIterator())->GetIdentifier());
  const auto fileId = Own(Own(a->GetIterator())->GetIdentifier());
  EXPECT_EQ(a->CompareLocation(Own(a->OpenDir(directoryId.get())).get()), DirLocation::Same);
  EXPECT_EQ(std::u16string(Own(root->GetIterator(fileId.get()))->FileName()), u"y");
  // The order puts the directory before the file inside it, and no identifier at all before any
  // other.
  EXPECT_LT(root->CompareIdentifiers(directoryId.get(), fileId.get()), 0);
  EXPECT_EQ(root->CompareIdentifiers(fileId.get(), Own(fileId->Clone()).get()), 0);
  EXPECT_EQ(root->CompareIdentifiers(fileId.get(), nullptr), 1);
}

TEST_F(InputTreeTest, OpensFilesAtTheTopByAlias) {
  const auto root = Open(ArchiveOf({{"a", "text"}, {"d/", ""}, {"d/b", ""}}, CompressionLevel::Stored));
  // The length decides, not the NUL: of "abc" just "a" is looked up.
  OpenZippedRootFileRequest request{.name = u"abc", .nameLength = 1};
  root->IOCTL(&request);
  ASSERT_TRUE(request.file);
  EXPECT_EQ(ReadAll(*request.file), "text");

  // A directory is not a file, and "d/b" is not at the top, so both are reported as not found.
  for (const std::u16string_view name : {u"d", u"d/b"}) {
    request = {.name = name.data(), .nameLength = name.size()};
    root->IOCTL(&request);
    EXPECT_EQ(root->TakeLastError().Code(), Errors::NotFound);
  }
}

TEST_F(InputTreeTest, FilesOutliveTheRootRewindAndReadSideBySide) {
  for (const uint32_t level : {CompressionLevel::Stored, CompressionLevel::Fastest}) {
    auto root = Open(ArchiveOf(tree_, level));
    // Leaving the scope joins the threads, before the next level begins and while tree_ is still
    // alive.
    std::vector<std::jthread> readers;
    // The two files share one archive and are read at the same time, so neither may disturb the
    // other's position in it.
    for (const std::string path : {"logs/noise.bin", "logs/журнал 日志.txt"}) {
      auto file = Own(root->OpenFile(Common::FromUtf8(path).c_str(), LockMode::WholeFile));
      readers.emplace_back([file = std::move(file), &content = tree_.at(path)] {
        char start[10];
        // Makes the first Rewind start in the middle of the content; the second one starts from
        // the end.
        file->Read(start, sizeof start);
        for (int round = 0; round < 2; ++round) {
          file->Rewind();
          EXPECT_TRUE(ReadAll(*file) == content);
        }
        EXPECT_FALSE(file->Failed());
      });
    }
    // The threads may still be reading here, so the files cannot depend on the root object.
    root.reset();
  }
}

} // namespace
} // namespace FileZ
