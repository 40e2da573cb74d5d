/*
 * Writes the ZIP records around entry data that reaches the output by another way. Each entry
 * takes WriteLocalHeader, then its data, then WriteDataDescriptor; WriteCentralDirectory and
 * WriteEndRecords close the archive in that order. The methods share written_, the size of the
 * archive so far, from which QueryPlace derives offsets within volumes, and entries_, which
 * gathers what the directory repeats. Headers, directory records and end records reserve room
 * before they are written, and their places are looked up after that, because a reservation may
 * open a new volume.
 */
#include "core/file/zip/formatter.h"

#include <zlib.h>

#include <optional>
#include <string_view>
#include <type_traits>

#include "core/common/text_encoding.h"
#include "core/file/zip/compression_level.h"
#include "core/file/zip/record_times.h"
#include "core/file/zip/records.h"
#include "core/file/zip/volume_requests.h"
#include "core/include/file/dir.h"
#include "core/include/file/error.h"

namespace FileZ::LowLevel {
namespace {

namespace Errors = FileSystem::Errors;

constexpr Common::SourceFile Source{"zip_lowlevel"};

// The central record may repeat the name in UTF-8 among its extra fields.
constexpr size_t MaxUtf8NameLength = MaxFieldLength - sizeof(Zip64Field) - sizeof(NtfsField) - sizeof(UnicodePathField);

template <typename Record>
std::string BytesOf(const Record& record) {
  // Padding would put undefined bytes into the archive, so a record type that has some does not
  // compile.
  static_assert(std::has_unique_object_representations_v<Record>);
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

// A value that equals the marker would be taken for one.
constexpr bool Outgrows32Bits(int64_t value) { return value >= int64_t{Zip64Marker32}; }
constexpr bool Outgrows16Bits(uint32_t disk) { return disk >= Zip64Marker16; }

bool NeedsZip64(const ZipEntryInfo& entry) {
  return Outgrows32Bits(entry.headerOffset) || Outgrows32Bits(entry.uncompressedSize) ||
         Outgrows32Bits(entry.compressedSize);
}

// Of an entry's records, only the central one names the volume.
bool CentralRecordNeedsZip64(const ZipEntryInfo& entry) { return NeedsZip64(entry) || Outgrows16Bits(entry.disk); }

// A record has either all of its short fields or none of them.
uint16_t Field16(bool zip64, uint64_t value) { return zip64 ? Zip64Marker16 : static_cast<uint16_t>(value); }
uint32_t Field32(bool zip64, uint64_t value) { return zip64 ? Zip64Marker32 : static_cast<uint32_t>(value); }

// The cast cuts nothing off: names and the comment are checked against MaxFieldLength, and
// MaxUtf8NameLength keeps the central extra fields within it.
uint16_t LengthOf(const std::string& field) { return static_cast<uint16_t>(field.size()); }

template <typename Size>
std::string DescriptorOf(const ZipEntryInfo& entry) {
  return BytesOf(DataDescriptor<Size>{.crc = entry.crc,
                                      .compressedSize = static_cast<Size>(entry.compressedSize),
                                      .uncompressedSize = static_cast<Size>(entry.uncompressedSize)});
}

// The name as the Unicode path field gives it, which readers take over the name field: only where both can name the
// same thing. A lone surrogate has no UTF-8 form, and the converter writes it as its escape instead.
std::optional<std::string> UnicodePathOf(const std::u16string& name) {
  // Like the converter, stop at U+0000.
  const std::u16string_view text(name.c_str());
  if (!Common::IsWellFormedUtf16(text))
    return std::nullopt;
  return Common::ToUtf8(name);
}

// Expects a name that WriteLocalHeader has accepted, or the 16-bit sizes could overflow.
std::string CentralExtraFieldsOf(const ZipEntryInfo& entry, const std::string& encodedName) {
  std::string fields;
  if (CentralRecordNeedsZip64(entry)) {
    fields += BytesOf(Zip64Field{.values = {.uncompressedSize = static_cast<uint64_t>(entry.uncompressedSize),
                                            .compressedSize = static_cast<uint64_t>(entry.compressedSize),
                                            .headerOffset = static_cast<uint64_t>(entry.headerOffset),
                                            .disk = entry.disk}});
  }
  fields += BytesOf(NtfsField{.times = {.modification = EncodeFileTime(entry.modificationTime),
                                        .access = EncodeFileTime(entry.accessTime),
                                        .creation = EncodeFileTime(entry.creationTime)}});

  const std::optional<std::string> path = UnicodePathOf(entry.name);
  if (!path)
    return fields;
  // A field's size leaves out its own tag and size. Version and checksum take five bytes, so a
  // path of 10 bytes gives 15.
  const auto size = static_cast<uint16_t>(sizeof(UnicodePathField) - sizeof(FieldHead) + path->size());
  // Readers compare this with the name field and drop the path if the name was changed without it,
  // so it must cover the encoded bytes exactly as written.
  const auto nameCrc =
      static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(encodedName.data()), encodedName.size()));
  return fields + BytesOf(UnicodePathField{.head = {UnicodePathField::Tag, size}, .nameCrc = nameCrc}) + *path;
}

Common::Error TooLongError(LineTag tag) { return {Errors::CreateFailed, ZipTextTooLongKey, tag}; }

} // namespace

ZipFormatter::ZipFormatter(uint32_t level, const char* codePage)
    : level_(level), converter_(std::make_shared<CodepageConverter>(codePage)) {}

// Refuses a bad name before anything is sent to the output, so the archive can go on without that
// entry. On success `entry` carries its volume and offset, and a copy joins entries_ for the
// directory.
Common::Error ZipFormatter::WriteLocalHeader(o_file* output, ZipEntryInfo& entry) {
  if (!Source.Check(output != nullptr, "stream", 300))
    return FileSystem::MakeError(Errors::WriteFailed, Source.Tag("WriteLocalHeader", 301));

  // A name that only the central record has no room for is refused now, while that still costs just this entry.
  if (const std::optional<std::string> path = UnicodePathOf(entry.name); path && path->size() > MaxUtf8NameLength)
    return TooLongError(Source.Tag("WriteLocalHeader", 305));
  std::string name;
  if (Common::Error error = converter_->EncodeString(name, entry.name); error.Failed())
    return error;
  if (name.size() > MaxFieldLength)
    return TooLongError(Source.Tag("WriteLocalHeader", 310));
  // An entry must have a name, or a reader refuses the whole archive. The converter stops at U+0000.
  if (name.empty())
    return {Errors::CreateFailed, ZipNameNotConvertedKey, Source.Tag("WriteLocalHeader", 312)};

  // The header's size depends on its offset, and its offset on whether that size opens a new volume. A new volume
  // can only lower the offset, so the size for the present one is enough.
  Place place;
  const auto locate = [&] {
    Common::Error error = QueryPlace(output, place);
    entry.disk = place.disk;
    entry.headerOffset = place.offset;
    return error;
  };
  entry.headerOffset = written_;
  // written_ is the highest the offset can be, so while it fits in 32 bits the output need not be
  // asked. With 5 GiB written and a volume begun at 4 GiB, the offset is 1 GiB and does not call
  // for ZIP64.
  if (Outgrows32Bits(written_)) {
    if (Common::Error error = locate(); error.Failed())
      return error;
  }
  const size_t size = sizeof(LocalHeader) + name.size() + (NeedsZip64(entry) ? sizeof(Zip64Field) : 0);
  if (Common::Error error = ReserveOutputSpace(output, size, false); error.Failed())
    return error;
  if (Common::Error error = locate(); error.Failed())
    return error;

  // Decided anew, since a new volume may have brought the offset back under the limit. The header
  // is then smaller than its reservation, never larger.
  const bool zip64 = NeedsZip64(entry);
  const std::string extra = zip64 ? BytesOf(Zip64Field{}) : std::string();
  // Checksum and sizes come later in the data descriptor, so the sizes here are 0, or markers with
  // ZIP64.
  const LocalHeader header{.versionNeeded = zip64 ? Zip64Version : PlainVersion,
                           .flags = Flags(),
                           .method = MethodOf(entry),
                           .dosTime = EncodeDosDateTime(entry.modificationTime),
                           .compressedSize = Field32(zip64, 0),
                           .uncompressedSize = Field32(zip64, 0),
                           .nameLength = LengthOf(name),
                           .extraLength = LengthOf(extra)};
  if (Common::Error error = WriteRecord(output, BytesOf(header) + name + extra); error.Failed())
    return error;

  // Only a header that was written counts, or the directory would point at nothing.
  entries_.push_back(entry);
  entriesOnVolume_ = entry.disk == currentVolume_ ? entriesOnVolume_ + 1 : 1;
  currentVolume_ = entry.disk;
  return {};
}

// Called once the data of the entry begun last has been written. That data did not pass through
// WriteRecord, so its size is added to written_ first; later offsets depend on it. The figures are
// kept in entries_ for the central record.
Common::Error ZipFormatter::WriteDataDescriptor(o_file* output, uint32_t crc, int64_t compressedSize,
                                                int64_t uncompressedSize) {
  written_ += compressedSize;
  ZipEntryInfo& entry = entries_.back();
  entry.crc = crc;
  entry.compressedSize = compressedSize;
  entry.uncompressedSize = uncompressedSize;
  return WriteRecord(output, NeedsZip64(entry) ? DescriptorOf<uint64_t>(entry) : DescriptorOf<uint32_t>(entry));
}

Common::Error ZipFormatter::WriteCentralDirectory(o_file* output) {
  // Even an empty directory has a place, which the end records must name.
  if (entries_.empty())
    return QueryPlace(output, directoryPlace_);
  for (const ZipEntryInfo& entry : entries_) {
    if (Common::Error error = WriteCentralDirectoryRecord(output, entry); error.Failed())
      return error;
  }
  return {};
}

Common::Error ZipFormatter::WriteCentralDirectoryRecord(o_file* output, const ZipEntryInfo& entry) {
  std::string name;
  if (Common::Error error = converter_->EncodeString(name, entry.name); error.Failed())
    return error;

  const bool zip64 = CentralRecordNeedsZip64(entry);
  const uint16_t version = zip64 ? Zip64Version : PlainVersion;
  const std::string extra = CentralExtraFieldsOf(entry, name);
  const bool knownAttributes = entry.attributes != ZipEntryInfo::UnknownAttributes;
  const CentralHeader header{.versionMadeBy = version,
                             .versionNeeded = version,
                             .flags = Flags(),
                             .method = MethodOf(entry),
                             .dosTime = EncodeDosDateTime(entry.modificationTime),
                             .crc = entry.crc,
                             .compressedSize = Field32(zip64, entry.compressedSize),
                             .uncompressedSize = Field32(zip64, entry.uncompressedSize),
                             .nameLength = LengthOf(name),
                             .extraLength = LengthOf(extra),
                             .disk = Field16(zip64, entry.disk),
                             .externalAttributes = knownAttributes ? entry.attributes : DosDirectoryAttribute,
                             .headerOffset = Field32(zip64, entry.headerOffset)};
  const std::string record = BytesOf(header) + name + extra;

  Common::Error error = ReserveOutputSpace(output, record.size(), false);
  // directorySize_ is 0 only before the first record is written. The directory's place is taken
  // after the reservation, which may have moved that record to a new volume.
  if (!error.Failed() && directorySize_ == 0)
    error = QueryPlace(output, directoryPlace_);
  if (!error.Failed())
    error = WriteRecord(output, record);
  if (!error.Failed())
    directorySize_ += std::ssize(record);
  return error;
}

// Relies on directoryPlace_ and directorySize_ from WriteCentralDirectory. With 65535 entries the
// plain end record is still enough; with 65536 the ZIP64 records go before it.
Common::Error ZipFormatter::WriteEndRecords(o_file* output, const std::string& comment) {
  if (comment.size() > MaxFieldLength)
    return TooLongError(Source.Tag("WriteEndRecords", 470));

  // Readers take a count that equals the marker as it stands when no ZIP64 records precede it.
  bool zip64 =
      entries_.size() > Zip64Marker16 || Outgrows32Bits(directorySize_) || Outgrows32Bits(directoryPlace_.offset);
  Place place;
  // All end records are reserved in one piece, and the place asked for afterwards is that of the
  // first of them.
  const auto reserve = [&] {
    const size_t zip64Size = zip64 ? sizeof(Zip64EndRecord) + sizeof(Zip64Locator) : 0;
    const Common::Error error = ReserveOutputSpace(output, zip64Size + sizeof(EndRecord) + comment.size(), true);
    return error.Failed() ? error : QueryPlace(output, place);
  };
  Common::Error error = reserve();
  // The number of the last volume is known only now.
  if (!error.Failed() && !zip64 && Outgrows16Bits(place.disk)) {
    // There are more bytes to place now, so room is reserved again. That may open yet another
    // volume, and `place` follows.
    zip64 = true;
    error = reserve();
  }
  if (error.Failed())
    return error;

  std::string records;
  if (zip64) {
    records += BytesOf(Zip64EndRecord{.disk = place.disk,
                                      .directoryDisk = directoryPlace_.disk,
                                      .entriesOnDisk = entriesOnVolume_,
                                      .totalEntries = entries_.size(),
                                      .directorySize = static_cast<uint64_t>(directorySize_),
                                      .directoryOffset = static_cast<uint64_t>(directoryPlace_.offset)});
    // The ZIP64 end record comes first, so it begins exactly at `place`. Volumes count from 0: if
    // the last is number 2, the total is 3.
    records += BytesOf(Zip64Locator{
        .recordDisk = place.disk, .recordOffset = static_cast<uint64_t>(place.offset), .totalDisks = place.disk + 1});
  }
  records += BytesOf(EndRecord{.disk = Field16(zip64, place.disk),
                               .directoryDisk = Field16(zip64, directoryPlace_.disk),
                               .entriesOnDisk = Field16(zip64, entriesOnVolume_),
                               .totalEntries = Field16(zip64, entries_.size()),
                               .directorySize = Field32(zip64, directorySize_),
                               .directoryOffset = Field32(zip64, directoryPlace_.offset),
                               .commentLength = LengthOf(comment)});
  return WriteRecord(output, records + comment);
}

// Both headers of an entry take their flags from here, so they agree. The UTF-8 flag tells readers
// how to decode the name.
uint16_t ZipFormatter::Flags() const { return DataDescriptorFlag | (converter_->IsUtf8() ? Utf8Flag : 0); }

// StoredBlocks counts as deflated, because its data is still a deflate stream, while a directory
// has no data to pack.
uint16_t ZipFormatter::MethodOf(const ZipEntryInfo& entry) const {
  return entry.directory || level_ == CompressionLevel::Stored ? StoredMethod : DeflatedMethod;
}

Common::Error ZipFormatter::ReserveOutputSpace(o_file* output, uint64_t size, bool endRecords) {
  if (!Source.Check(output != nullptr, "stream", 285))
    return FileSystem::MakeError(Errors::WriteFailed, Source.Tag("ReserveOutputSpace", 286));
  ReserveOnVolumeRequest request{.size = size, .endRecords = endRecords};
  return SendRequest(output, &request);
}

// With 1000 bytes written and volume 2 begun at 700, the place is offset 300 on volume 2. An
// output that names no volume counts as a single volume 0 that began with the archive.
Common::Error ZipFormatter::QueryPlace(o_file* output, Place& place) {
  VolumeInfoRequest request;
  Common::Error error = SendRequest(output, &request);
  const bool answered = request.volume != VolumeInfoRequest::NoVolume;
  place = answered ? Place{request.volume, written_ - request.start} : Place{0, written_};
  return error;
}

// An output need not know the request. But one that does may write out what it has held back and open a volume, so
// any other failure means lost bytes.
Common::Error ZipFormatter::SendRequest(o_file* output, void* request) {
  output->IOCTL(request);
  // Taken here, ahead of TakeOutputError, so that it does not count as a failure of the output.
  if (output->LastError().Code() == Errors::NotSupported)
    output->TakeLastError();
  return TakeOutputError(output);
}

Common::Error ZipFormatter::WriteRecord(o_file* output, const std::string& record) {
  output->Write(record.data(), record.size());
  // Must come before the error is taken, after which the output no longer reports a failure.
  if (!output->Failed())
    written_ += std::ssize(record);
  return TakeOutputError(output);
}

// outputFailed_ stays set although taking clears the output's own error. It sets lost bytes apart
// from errors that cost one entry, such as a name that is too long.
Common::Error ZipFormatter::TakeOutputError(o_file* output) {
  outputFailed_ = outputFailed_ || output->Failed();
  return output->TakeLastError();
}

} // namespace FileZ::LowLevel
