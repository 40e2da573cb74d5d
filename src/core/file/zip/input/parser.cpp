#include "core/file/zip/input/parser.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <string_view>

#include "core/file/zip/input/archive_places.h"
#include "core/include/file/error.h"

namespace FileZ::LowLevel {
namespace {

constexpr Common::SourceFile Source{"zip_lowlevel"};

Common::Error Corrupted(const char* function, uint32_t line) {
  return FileSystem::MakeError(FileSystem::Errors::Corrupted, Source.Tag(function, line));
}

// What does not decode, byte by byte, as the file-name conversion escapes it, and so are the bytes of a character
// that would be taken for such an escape. So no two names become one, and a name reaches a disk as the bytes that
// the archive holds.
std::u16string DecodeUtf8Name(std::string_view bytes) {
  constexpr char16_t EscapeBase = 0xF800;
  constexpr UChar32 FirstEscape = 0xF880;
  constexpr UChar32 LastEscape = 0xF8FF;

  std::u16string name;
  const auto* const units = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  for (int32_t next = 0; next < length;) {
    const int32_t start = next;
    UChar32 c = 0;
    U8_NEXT(units, next, length, c);
    if (c < 0 || (c >= FirstEscape && c <= LastEscape)) {
      for (int32_t i = start; i < next; ++i)
        name += static_cast<char16_t>(EscapeBase | units[i]);
    } else if (U_IS_BMP(c)) {
      name += static_cast<char16_t>(c);
    } else {
      name += static_cast<char16_t>(U16_LEAD(c));
      name += static_cast<char16_t>(U16_TRAIL(c));
    }
  }
  return name;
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
  name = DecodeUtf8Name(bytes);
  return {};
}

} // namespace FileZ::LowLevel
