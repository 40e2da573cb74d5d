/*
 * Rebuilds one item from the chunks of a backup. Chunks are handled in the order they arrive: some
 * create the item or write its data at once, while attributes, times, owner, mode and the extra
 * value are kept until all chunks are read and then applied in Finish. Errors gather in the
 * target, whose failed state stops the loop and skips Finish.
 */
#include "core/file/backup/restore_processor.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/common/bytes.h"
#include "core/file/backup/cancellation.h"
#include "core/file/backup/restore_streams.h"

using namespace FileSystem;

namespace RestoreHelpers {
namespace {

constexpr Common::SourceFile Source{"core/file/backup/restore_processor"};

// `line` tells which check rejected the header.
Common::Error Corrupted(uint32_t line) { return MakeError(Errors::Corrupted, Source.Tag("ProcessChunk", line)); }

// Fills the value's bytes directly, so T must be a plain type with the layout used in the chunk.
template <typename T>
Common::Error ReadValue(i_file& chunk, T& value) {
  chunk.Read(&value, sizeof value);
  return chunk.TakeLastError();
}

// False unless the text's first terminator stands where its length says.
bool ReadLinkTarget(Common::ByteReader& reader, std::u16string& target) {
  uint16_t length = 0;
  std::span<const uint8_t> units;
  if (!reader.Read(length) || !reader.ReadBytes((size_t{length} + 1) * sizeof(char16_t), units))
    return false;
  target.resize(size_t{length} + 1);
  std::memcpy(target.data(), units.data(), units.size());
  // A link to "ab" has length 2 and takes 6 bytes, with its first zero unit at index 2. An earlier
  // zero would cut the target short when it is passed on as a C string, and a missing one would
  // leave it without its stated end.
  return target.find(u'\0') == length;
}

} // namespace

Common::Error CommonRestoreChunkProcessor::DoRestore(const RestoreContext& context) {
  try {
    target_.StoreError(ProcessAllChunks(context));
    if (!target_.Failed())
      Finish(context);
  } catch (const std::bad_alloc&) {
    // The buffers for the header's rest and the link target can throw; the failure is reported
    // like the others.
    target_.StoreError(MakeError(Errors::OutOfMemory, Source.Tag("DoRestore", 46)));
  }
  return target_.LastError();
}

Common::Error CommonRestoreChunkProcessor::ProcessAllChunks(const RestoreContext& context) {
  if (!context.reader)
    return MakeError(Errors::ReadFailed, Source.Tag("DoRestore", 53));

  while (!target_.Failed()) {
    if (Common::Error error = CheckCancelled(context.callback, Source.Tag("DoRestore", 56)); error.Failed())
      return error;
    ChunkKind kind{};
    std::unique_ptr<i_file> chunk(context.reader->NextChunk(&kind));
    // No chunk means either the end of the backup or a failed read, and the reader's error tells
    // which.
    if (!chunk)
      return context.reader->TakeLastError();
    target_.StoreError(ProcessChunk(kind, chunk, context));
  }
  return target_.LastError();
}

void CommonRestoreChunkProcessor::Finish(const RestoreContext& context) {
  // Nothing may have created the item yet, for example when a plain file was backed up without its
  // data and without a header. It is then created empty here.
  if (!target_.IsCreated() && !target_.MayCreateFile())
    return;
  if (attributes_ != i_dir::iterator::Unknown)
    target_.SetAttributes(attributes_);
  if (times_.modification != 0 || times_.creation != 0)
    target_.SetTimes(times_);
  // A header that was accepted has a size of at least 20, so 0 means that there was none.
  if (header_.size != 0)
    target_.SetOwnerAndMode(header_);

  // The item's data is complete. Whichever change was refused, the caller hears of that one, since the changes
  // after it were not tried, and decides whether the item stays as it is.
  if (target_.Failed()) {
    // Ignore gives up owner and mode and, like Fail, ends here without offering the extra value.
    // Other answers go on to it.
    const BackupCallback::Answer answer = target_.Ask4SecurityWriting(context);
    if (answer == BackupCallback::Answer::Ignore)
      target_.WaiveOwnerAndMode(header_);
    if (answer == BackupCallback::Answer::Ignore || answer == BackupCallback::Answer::Fail)
      return;
    Source.Check(answer != BackupCallback::Answer::Retry, "!\"Retrying is not supported\"", 85);
  }
  if (extraValue_ != 0)
    target_.OfferExtraValue(extraValue_);
}

Common::Error CommonRestoreChunkProcessor::ProcessChunk(ChunkKind kind, std::unique_ptr<i_file>& chunk,
                                                        const RestoreContext& context) {
  Common::Error error;
  switch (kind) {
  case ChunkKind::Attributes:
    error = ProcessAttributes(*chunk);
    break;
  case ChunkKind::WindowsStream:
  case ChunkKind::Data:
    // ProcessData stores its errors in the target itself, so `error` stays empty for these two
    // kinds.
    ProcessData(kind, chunk, context.callback);
    break;
  case ChunkKind::Foreign:
    // A foreign chunk is passed over once the item exists. Before that, nothing here could create
    // the item from it.
    if (!target_.IsCreated())
      error = MakeError(Errors::NotSupported, Source.Tag("ProcessChunk", 105));
    break;
  case ChunkKind::Times:
    // Skipped times are not even read, so `times_` keeps its former value for Finish.
    if (!(context.flags & RestoreContext::SkipTimes))
      error = ReadValue(*chunk, times_);
    break;
  case ChunkKind::ItemHeader:
    error = ProcessItemHeader(*chunk);
    break;
  case ChunkKind::ExtraValue:
    error = ReadValue(*chunk, extraValue_);
    break;
  // Unknown kinds are passed over without failing the restore.
  default:
    break;
  }
  target_.StoreError(error);
  return error;
}

Common::Error CommonRestoreChunkProcessor::ProcessAttributes(i_file& chunk) {
  Common::Error error = ReadValue(chunk, attributes_);
  // The directory is created now, so that later chunks find the item existing; the attributes
  // themselves wait for Finish.
  if (!error.Failed() && (attributes_ & DosDirectoryAttribute))
    target_.MayCreateDirectory();
  return error;
}

void CommonRestoreChunkProcessor::ProcessData(ChunkKind kind, std::unique_ptr<i_file>& chunk,
                                              BackupCallback* callback) {
  // Data may be the first chunk that calls for a file, since the item header is written after it.
  if (!target_.IsCreated())
    target_.MayCreateFile();
  o_file* file = target_.File();
  if (!file)
    return;

  target_.StoreError(kind == ChunkKind::Data ? RestorePlainStream(chunk.get(), file, INT64_MAX, callback)
                                             : RestoreWindowsStream(*this, std::move(chunk), file, callback));
  if (!target_.Failed()) {
    // Flushed here so that a delayed write error is still counted against this item.
    file->Flush();
    target_.StoreError(file->TakeLastError());
  }
}

Common::Error CommonRestoreChunkProcessor::ProcessItemHeader(i_file& chunk) {
  if (Common::Error error = ReadValue(chunk, header_); error.Failed())
    return error;
  // The lower bound keeps the subtraction below from wrapping around, and the upper one, 20 + 2 +
  // 65536 * 2 = 131094, limits what a damaged size can allocate.
  if (header_.size < sizeof header_ || header_.size > MaxItemHeaderSize)
    return Corrupted(151);
  // What follows the fixed part: 8 bytes for a device of size 28, none for a pipe of size 20.
  std::vector<uint8_t> rest(header_.size - sizeof header_);
  if (!rest.empty())
    chunk.Read(rest.data(), rest.size());
  if (chunk.Failed())
    return chunk.TakeLastError();

  Common::ByteReader reader(rest);
  switch (header_.type) {
  case ItemType::CharacterDevice:
  case ItemType::BlockDevice: {
    DeviceNumbers numbers;
    if (!reader.Read(numbers))
      return Corrupted(164);
    target_.MayCreateNode(header_.type, header_.mode, numbers);
    break;
  }
  case ItemType::Fifo:
  case ItemType::Socket:
    target_.MayCreateNode(header_.type, header_.mode, {});
    break;
  case ItemType::SymLink: {
    std::u16string linkTarget;
    if (!ReadLinkTarget(reader, linkTarget))
      return Corrupted(175);
    target_.MayCreateSymLink(linkTarget.c_str());
    break;
  }
  case ItemType::Directory:
    target_.MayCreateDirectory();
    break;
  default:
    // Tested here rather than as cases, so that a type outside the known ones is rejected before a
    // file is created.
    if (header_.type != ItemType::File && header_.type != FileLikeType)
      return Corrupted(184);
    target_.MayCreateFile();
  }
  return {};
}

// Refuses the stream whatever its header says, which is why the parameters have no names.
Common::Error CommonRestoreChunkProcessor::ProcessWinntStream(const WindowsStreamHeader& /*header*/, i_file* /*chunk*/,
                                                              o_file* /*file*/) {
  return MakeError(Errors::NotSupported, Source.Tag("ProcessWinntStream", 192));
}

} // namespace RestoreHelpers
