#include "core/file/zip/input/item_info.h"

#include <new>
#include <span>
#include <utility>
#include <vector>

#include "core/common/bytes.h"
#include "core/file/zip/input/archive_places.h"
#include "core/file/zip/record_times.h"
#include "core/file/zip/records.h"
#include "core/include/file/error.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;
using namespace LowLevel;

Common::Error LoadError(uint32_t code, uint32_t line) {
  return FileSystem::MakeError(code, TreeSource.Tag("LoadExData", line));
}

// Hands over each field's tag and a reader of just its content. False when one claims more than there is. A rest too
// short for a head is padding.
template <typename Visit>
bool ForEachField(Common::ByteReader fields, Visit visit) {
  for (FieldHead head; fields.Read(head);) {
    std::span<const uint8_t> content;
    if (!fields.ReadBytes(head.size, content))
      return false;
    visit(head.tag, Common::ByteReader(content));
  }
  return true;
}

// Times that cannot be found are done without.
void ReadNtfsField(Common::ByteReader field, ZippedItemDetails& details) {
  if (!field.Skip(sizeof(NtfsField::reserved)))
    return;
  bool found = false;
  ForEachField(field, [&](uint16_t tag, Common::ByteReader attribute) {
    NtfsTimes times;
    if (found || tag != NtfsTimes::Tag || !attribute.Read(times))
      return;
    found = true;
    details.modificationTime = DecodeFileTime(times.modification);
    details.accessTime = DecodeFileTime(times.access);
    details.creationTime = DecodeFileTime(times.creation);
  });
}

// Whether a field of the record holds the marker, in place of a value that the ZIP64 field holds.
bool NeedsZip64(const CentralHeader& header) {
  return header.uncompressedSize == Zip64Marker32 || header.compressedSize == Zip64Marker32 ||
         header.headerOffset == Zip64Marker32 || header.disk == Zip64Marker16;
}

// The field holds, in this order, just the values that the record marks. Our own records mark all four.
bool ReadZip64Field(Common::ByteReader field, const CentralHeader& header, ZippedItemDetails& details) {
  return (header.uncompressedSize != Zip64Marker32 || field.Read(details.uncompressedSize)) &&
         (header.compressedSize != Zip64Marker32 || field.Read(details.compressedSize)) &&
         (header.headerOffset != Zip64Marker32 || field.Read(details.headerOffset)) &&
         (header.disk != Zip64Marker16 || field.Read(details.disk));
}

} // namespace

uint32_t MapExternalAttributes(uint32_t external) {
  constexpr uint32_t UnixDirectory = 0x4;
  return (external & 0xFFFF) | (external >> 28 == UnixDirectory ? DosDirectoryAttribute : 0);
}

ZippedItemInfoGatherer::~ZippedItemInfoGatherer() {
  if (!root_)
    return;
  const Common::ScopedLock lock(Tree().mutex);
  --Tree().openObjects;
}

void ZippedItemInfoGatherer::CloneAndLockRoot(const ZippedDirectoryBase& directory) {
  try {
    root_ = directory.GetRootDirectory().Copy();
  } catch (const std::bad_alloc&) {
    return StoreError(FileSystem::MakeError(Errors::NotFound, TreeSource.Tag("CloneAndLockRoot", 617)));
  }
  const Common::ScopedLock lock(Tree().mutex);
  ++Tree().openObjects;
}

Common::Error ZippedItemInfoGatherer::LoadExData(const ZippedItem& item) const {
  const Common::ScopedLock lock(Tree().mutex);
  if (item.stream >= Tree().streams.size())
    return LoadError(Errors::NotReady, 605);
  if (item.ambiguous)
    return LoadError(Errors::Corrupted, 607);
  ri_file& stream = *Tree().streams[item.stream];

  CentralHeader header;
  if (Common::Error error = ReadAt(stream, item.recordPosition, &header, sizeof header); error.Failed())
    return error;
  if (header.signature != CentralHeader::Signature)
    return LoadError(Errors::Corrupted, 596);
  details_ = {.disk = header.disk,
              .headerOffset = header.headerOffset,
              .compressedSize = header.compressedSize,
              .uncompressedSize = header.uncompressedSize,
              .modificationTime = DecodeDosDateTime(header.dosTime),
              .crc = header.crc,
              .attributes = MapExternalAttributes(header.externalAttributes)};
  // Many writers leave the attributes of a directory 0; its name says what it is.
  if (item.directory)
    details_.attributes |= DosDirectoryAttribute;

  const bool needsZip64 = NeedsZip64(header);
  if (needsZip64 && header.extraLength < sizeof(FieldHead))
    return LoadError(Errors::Corrupted, 593);

  std::vector<uint8_t> extra(header.extraLength);
  const uint64_t extraPosition = item.recordPosition + sizeof header + header.nameLength;
  if (Common::Error error = ReadAt(stream, extraPosition, extra.data(), extra.size()); error.Failed())
    return error;
  // Only the first ZIP64 field counts, and it must hold every value that the record marks.
  bool zip64Read = !needsZip64;
  bool zip64Seen = false;
  const bool wellFormed = ForEachField(Common::ByteReader(extra), [&](uint16_t tag, Common::ByteReader field) {
    if (tag == Zip64Values::Tag && !std::exchange(zip64Seen, true) && needsZip64)
      zip64Read = ReadZip64Field(field, header, details_);
    else if (tag == NtfsField::Tag)
      ReadNtfsField(field, details_);
  });
  if (!wellFormed)
    return LoadError(Errors::Corrupted, 586);
  if (!zip64Read)
    return LoadError(Errors::Corrupted, 589);
  return {};
}

} // namespace FileZ
