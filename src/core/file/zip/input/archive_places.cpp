/*
 * Turns the volume and offset pairs in a ZIP archive's end records into positions in one
 * continuous stream, and with them finds the central directory. FindCentralDirectory scans the
 * tail backwards and tries each end record it meets, first by the record's own fields, then
 * through the ZIP64 locator in front of it. Both ways meet in PlaceDirectory, which accepts a
 * directory only if it ends where its record starts. Errors::Corrupted moves the search on to the
 * next candidate, while success or another error ends it.
 */
#include "core/file/zip/input/archive_places.h"

#include <algorithm>
#include <span>
#include <vector>

#include "core/common/bytes.h"
#include "core/file/zip/records.h"
#include "core/file/zip/volume_requests.h"
#include "core/include/file/error.h"

namespace FileZ::LowLevel {
namespace {

namespace Errors = FileSystem::Errors;

constexpr Common::SourceFile Source{"zip_places"};

Common::Error Corrupted(const char* function, uint32_t line) {
  return FileSystem::MakeError(Errors::Corrupted, Source.Tag(function, line));
}

Common::Error FindVolumeStart(ri_file& stream, uint32_t disk, uint64_t& start) {
  start = 0;
  // Asked first, because a split archive takes the number of a volume that it lacks for a bug of ours.
  VolumeCountRequest volumes;
  stream.IOCTL(&volumes);
  // A stream that is not split may answer NotSupported. That error is taken and dropped, and
  // volume 0 then starts at position 0 without a further request.
  if (Common::Error error = stream.TakeLastError(); error.Failed() && error.Code() != Errors::NotSupported)
    return error;
  if (disk == 0)
    return {};
  if (disk >= volumes.count)
    return Corrupted("FindVolumeStart", 34);

  VolumeInfoRequest info{.volume = disk};
  stream.IOCTL(&info);
  start = static_cast<uint64_t>(info.start);
  if (stream.Failed() || info.volume == disk)
    return stream.TakeLastError();
  return Corrupted("FindVolumeStart", 41);
}

// The directory must end right where its end records begin. That tells them from bytes that only look like them.
template <typename Record>
Common::Error PlaceDirectory(ri_file& stream, const Record& record, uint64_t recordPosition,
                             CentralDirectoryPlace& place) {
  // Fills in entries and end before the check, so the place means something only after success.
  // With a directory of 200 bytes at position 1,000, a record at 1,200 is accepted and one at
  // 1,210 is Corrupted.
  place.entries = record.totalEntries;
  place.end = recordPosition;
  Common::Error error =
      LocateRange(stream, record.directoryDisk, record.directoryOffset, record.directorySize, place.start);
  if (error.Failed() || place.start + record.directorySize == recordPosition)
    return error;
  return Corrupted("PlaceDirectory", 54);
}

Common::Error FollowLocator(ri_file& stream, uint64_t endRecordPosition, CentralDirectoryPlace& place) {
  Zip64Locator locator;
  // The locator lies directly before the end record, so for a record near the start the
  // subtraction below would wrap around.
  if (endRecordPosition < sizeof locator)
    return Corrupted("FollowLocator", 60);
  if (Common::Error error = ReadAt(stream, endRecordPosition - sizeof locator, &locator, sizeof locator);
      error.Failed())
    return error;
  if (locator.signature != Zip64Locator::Signature)
    return Corrupted("FollowLocator", 65);

  Zip64EndRecord record;
  uint64_t position = 0;
  Common::Error error = LocateRange(stream, locator.recordDisk, locator.recordOffset, sizeof record, position);
  if (!error.Failed())
    error = ReadAt(stream, position, &record, sizeof record);
  if (error.Failed())
    return error;
  if (record.signature != Zip64EndRecord::Signature)
    return Corrupted("FollowLocator", 75);
  // Here the directory has to end at the ZIP64 record, not at the plain one that led to it.
  return PlaceDirectory(stream, record, position, place);
}

} // namespace

Common::Error ReadAt(ri_file& stream, uint64_t position, void* buffer, size_t size) {
  stream.Seek(static_cast<int64_t>(position));
  stream.Read(buffer, size);
  return stream.TakeLastError();
}

Common::Error LocateRange(ri_file& stream, uint32_t disk, uint64_t offset, uint64_t size, uint64_t& position) {
  uint64_t start = 0;
  if (Common::Error error = FindVolumeStart(stream, disk, start); error.Failed())
    return error;
  const uint64_t archiveSize = stream.GetSize();
  if (stream.Failed())
    return stream.TakeLastError();
  // Subtracts step by step, because a sum of damaged fields could wrap and pass. In an archive of
  // 1,000 bytes with a volume that starts at 600, offset 300 leaves 100 bytes, so a size of 101 is
  // refused.
  if (start > archiveSize || offset > archiveSize - start || size > archiveSize - start - offset)
    return Corrupted("LocateRange", 95);
  position = start + offset;
  return {};
}

Common::Error FindCentralDirectory(ri_file& stream, CentralDirectoryPlace& place) {
  const uint64_t archiveSize = stream.GetSize();
  std::vector<uint8_t> tail(std::min<uint64_t>(archiveSize, sizeof(EndRecord) + MaxFieldLength));
  const uint64_t tailStart = archiveSize - tail.size();
  if (Common::Error error = ReadAt(stream, tailStart, tail.data(), tail.size()); error.Failed())
    return error;

  // A comment follows the record and may hold anything. After that, some writers pad.
  for (size_t offset = tail.size(); offset-- != 0;) {
    Common::ByteReader reader{std::span(tail).subspan(offset)};
    EndRecord record;
    if (!reader.Read(record) || record.signature != EndRecord::Signature || !reader.Skip(record.commentLength))
      continue;
    // The markers do not decide: 65,535 entries look like one, and ZIP64 records may come without any.
    Common::Error error = PlaceDirectory(stream, record, tailStart + offset, place);
    if (error.Code() == Errors::Corrupted)
      error = FollowLocator(stream, tailStart + offset, place);
    if (error.Code() != Errors::Corrupted)
      return error;
  }
  return Corrupted("FindCentralDirectory", 120);
}

} // namespace FileZ::LowLevel
