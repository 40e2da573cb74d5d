/*
 * Copies the data in a chunk into an open file, either as plain bytes or as a run of streams that
 * each follow a header. In the second form a loop reads a header, offers the stream to the
 * processor and, when that declines, hands it to a WindowsStreamRestorer. Whoever takes a stream
 * must consume exactly its bytes, because the next header is read from wherever the chunk then
 * stands. The restorer keeps two offsets from one stream to the next, which lets it skip holes and
 * refuse ranges that go backwards.
 */
#include "core/file/backup/restore_streams.h"

#include <algorithm>

#include "core/file/backup/cancellation.h"

using namespace FileSystem;

namespace RestoreHelpers {
namespace {

constexpr Common::SourceFile Source{"core/file/backup/restore_streams"};

Common::Error WritePiece(o_file& file, const uint8_t* piece, size_t size, BackupCallback* callback, LineTag tag) {
  if (Common::Error error = CheckCancelled(callback, tag); error.Failed())
    return error;
  // A short write leaves an error in the file, so progress counts just the pieces written in full;
  // skipped holes are not reported.
  file.Write(piece, size);
  if (!file.Failed() && callback)
    callback->Progress(size);
  return file.TakeLastError();
}

class WindowsStreamRestorer {
public:
  WindowsStreamRestorer(i_file& chunk, ro_file& file, BackupCallback* callback)
      : chunk_(chunk), file_(file), callback_(callback) {}

  // Consumes what follows the header.
  Common::Error Restore(const WindowsStreamHeader& header) {
    if (header.size < 0)
      return Corrupted(31);
    if (header.nameSize == 0 && header.id == WindowsStreamHeader::Data)
      return RestoreRange(0, header.size);
    if (header.nameSize == 0 && header.id == WindowsStreamHeader::SparseBlock)
      return RestoreSparseBlock(header.size);
    // The name is dropped together with the data, so that the chunk stands at the next header.
    return Consume(static_cast<uint64_t>(header.size) + header.nameSize, nullptr);
  }

  // An empty range at the end tells the size of a file that ends in a hole.
  Common::Error ExtendToFullSize() {
    if (position_ < end_) {
      constexpr uint8_t zero = 0;
      // Skipping alone does not lengthen a file, so its last byte is written. With data up to 4096
      // and an empty range at 1048576, this skips 1044479 bytes and puts a zero at offset 1048575.
      file_.Skip(end_ - position_ - 1);
      file_.Write(&zero, sizeof zero);
    }
    return file_.TakeLastError();
  }

private:
  static LineTag Tag(uint32_t line) { return Source.Tag("RestoreWindowsStream", line); }
  static Common::Error Corrupted(uint32_t line) { return MakeError(Errors::Corrupted, Tag(line)); }

  Common::Error RestoreSparseBlock(int64_t size) {
    int64_t offset = 0;
    constexpr int64_t OffsetSize = sizeof offset;
    // The size in the header includes the offset in front of the data: a size of 4104 means 8
    // bytes of offset and 4096 of data.
    if (size < OffsetSize)
      return Corrupted(57);
    chunk_.Read(&offset, sizeof offset);
    return chunk_.Failed() ? chunk_.TakeLastError() : RestoreRange(offset, size - OffsetSize);
  }

  Common::Error RestoreRange(int64_t offset, int64_t length) {
    // Since end_ starts at 0, the first test also refuses negative offsets. That keeps the
    // subtraction in the second from overflowing, and the sum below is then known to fit.
    if (offset < end_ || length > INT64_MAX - offset)
      return Corrupted(64);
    end_ = offset + length;
    // Only end_ moves for an empty range. The gap this leaves to position_ is what
    // ExtendToFullSize fills.
    if (length == 0)
      return {};

    if (offset > position_)
      file_.Skip(offset - position_);
    position_ = end_;
    return file_.Failed() ? file_.TakeLastError() : Consume(length, &file_);
  }

  // Reads exactly `size` bytes, into the file if one is given.
  Common::Error Consume(uint64_t size, o_file* file) {
    uint8_t piece[ChunkBlockSize];
    while (size > 0) {
      if (Common::Error error = CheckCancelled(callback_, Tag(79)); error.Failed())
        return error;
      const size_t count = std::min(size, sizeof piece);
      // This form of Read fails when it gets fewer bytes, so a chunk that ends inside a stream is
      // an error.
      chunk_.Read(piece, count);
      if (chunk_.Failed())
        return chunk_.TakeLastError();
      if (file) {
        if (Common::Error error = WritePiece(*file, piece, count, callback_, Tag(86)); error.Failed())
          return error;
      }
      size -= count;
    }
    return {};
  }

  i_file& chunk_;
  ro_file& file_;
  BackupCallback* const callback_;
  int64_t position_ = 0; // Of the file.
  int64_t end_ = 0;      // Of the last range.
};

} // namespace

Common::Error RestorePlainStream(i_file* chunk, o_file* file, uint64_t limit, BackupCallback* callback) {
  uint8_t piece[ChunkBlockSize];
  do {
    if (Common::Error error = CheckCancelled(callback, Source.Tag("RestorePlainStream", 106)); error.Failed())
      return error;
    size_t count = 0;
    chunk->Read(piece, std::min(limit, sizeof piece), &count);
    if (chunk->Failed() || count == 0)
      return chunk->TakeLastError();
    if (Common::Error error = WritePiece(*file, piece, count, callback, Source.Tag("RestorePlainStream", 112));
        error.Failed())
      return error;
    limit -= count;
  } while (limit > 0);
  return {};
}

Common::Error RestoreWindowsStream(CommonRestoreChunkProcessor& processor, std::unique_ptr<i_file> chunk, o_file* file,
                                   BackupCallback* callback) {
  auto* seekable = dynamic_cast<ro_file*>(file);
  if (!seekable)
    return MakeError(Errors::NotSupported, Source.Tag("RestoreWindowsStream", 124));

  WindowsStreamRestorer restorer(*chunk, *seekable, callback);
  for (;;) {
    WindowsStreamHeader header;
    size_t count = 0;
    chunk->Read(&header, sizeof header, &count);
    if (chunk->Failed())
      return chunk->TakeLastError();
    if (count == 0)
      return restorer.ExtendToFullSize();
    if (count != sizeof header)
      return MakeError(Errors::EndOfData, Source.Tag("RestoreWindowsStream", 136));

    Common::Error error = processor.ProcessWinntStream(header, chunk.get(), file);
    // The restorer counts on a processor that declines having read nothing behind the header.
    if (error.Code() == Errors::NotSupported)
      error = restorer.Restore(header);
    if (error.Failed())
      return error;
  }
}

} // namespace RestoreHelpers
