#include "core/file/zip/input/parser.h"

#include "core/common/text_encoding.h"
#include "core/file/zip/input/archive_places.h"
#include "core/include/file/error.h"

namespace FileZ::LowLevel {
namespace {

constexpr Common::SourceFile Source{"zip_lowlevel"};

Common::Error Corrupted(const char* function, uint32_t line) {
  return FileSystem::MakeError(FileSystem::Errors::Corrupted, Source.Tag(function, line));
}

} // namespace

Common::Error ZipParser::WalkCentralDirectory(ri_file& stream) {
  CentralDirectoryPlace place;
  if (Common::Error error = FindCentralDirectory(stream, place); error.Failed())
    return error;

  uint64_t position = place.start;
  uint64_t entries = 0;
  for (; position < place.end; ++entries) {
    stream.Seek(static_cast<int64_t>(position));
    if (Common::Error error = onCentralDirectoryEntry(&stream, position); error.Failed())
      return error;
  }
  if (position != place.end || entries != place.entries)
    return Corrupted("WalkCentralDirectory", 560);
  return {};
}

Common::Error ZipParser::ReadName(ri_file* stream, size_t size, bool utf8, std::u16string& name, std::string* rawName) {
  if (!Source.Check(stream && size, "stream && size", 271))
    return Corrupted("ReadName", 272);
  std::string bytes(size, '\0');
  stream->Read(bytes.data(), size);
  if (stream->Failed())
    return stream->TakeLastError();

  bytes.resize(std::char_traits<char>::length(bytes.c_str()));
  if (rawName)
    *rawName = bytes;
  if (!utf8)
    return converter_->DecodeString(bytes, name);
  name = Common::FromUtf8(bytes);
  return {};
}

} // namespace FileZ::LowLevel
