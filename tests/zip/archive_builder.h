#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/common/text_encoding.h"
#include "core/file/memory_file.h"
#include "core/file/zip/compressor.h"
#include "core/file/zip/output_tree.h"
#include "core/file/zip/records.h"
#include "tests/support/archive_judges.h"
#include "tests/support/errors.h"
#include "tests/support/faulty_output.h"
#include "tests/support/noise.h"

namespace Testing {

inline std::unique_ptr<ri_file> FileOf(const std::string& bytes) {
  auto file = Common::CreateMemoryFile();
  file->o_file::Write(bytes.data(), bytes.size());
  return file;
}

// A record or a number as it lies in an archive.
template <typename Value>
std::string BytesOf(const Value& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// An extra field, or an attribute inside an NTFS field.
inline std::string FieldOf(uint16_t tag, const std::string& content) {
  return BytesOf(FileZ::LowLevel::FieldHead{tag, static_cast<uint16_t>(content.size())}) + content;
}

// The entries and then the central directory of `count` records, with its end record.
inline std::string ArchiveOfRecords(const std::string& entries, const std::string& records, uint16_t count) {
  const FileZ::LowLevel::EndRecord end{.entriesOnDisk = count,
                                       .totalEntries = count,
                                       .directorySize = static_cast<uint32_t>(records.size()),
                                       .directoryOffset = static_cast<uint32_t>(entries.size())};
  return entries + records + BytesOf(end);
}

// The data of one entry.
inline std::string Deflated(const std::string& bytes, uint32_t level) {
  FaultyOutput output;
  const auto compressor = FileZ::CreateZipCompressor(&output, level);
  EXPECT_FALSE(compressor->Compress(compressor->CreateData(bytes.data(), bytes.size())).Failed());
  EXPECT_FALSE(compressor->Finish().Failed());
  EXPECT_EQ(compressor->GetWrittenSize(), output.bytes.size());
  return output.bytes;
}

// Writes a whole archive as a caller would who looks at no error but the root's last, and returns that.
inline Common::Error WriteArchive(o_file& output, const FileTree& tree, uint32_t level, const char* comment = "",
                                  const char* codePage = nullptr) {
  const auto root = FileZ::CreateZippedODirectory(&output, level, comment, codePage);
  for (const auto& [path, content] : tree) {
    const ZippedItemInfo item{.name = Common::FromUtf8(path)};
    if (path.ends_with('/')) {
      root->CreateDir(item).reset();
    } else if (const auto file = root->CreateFile(item)) {
      file->Write(content.data(), content.size());
      file->Flush();
    }
  }
  root->Flush();
  return root->TakeLastError();
}

inline std::string ArchiveOf(const FileTree& tree, uint32_t level, const char* comment = "",
                             const char* codePage = nullptr) {
  FaultyOutput output;
  EXPECT_EQ(CodesOf(WriteArchive(output, tree, level, comment, codePage)), Codes{});
  return output.bytes;
}

// Directories, an empty file, names outside ASCII, and data of several blocks that does and does not pack.
inline FileTree MixedTree() {
  return {{"empty", ""},
          {"logs/", ""},
          {"logs/old/", ""},
          {"logs/noise.bin", Noise(150'000)},
          {"logs/журнал 日志.txt", Noise(200'000, 7)},
          {"short.txt", "one line\r\n"}};
}

} // namespace Testing
