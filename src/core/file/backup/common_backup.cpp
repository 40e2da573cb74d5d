/*
 * Turns one item of a directory into a sequence of chunks. The outer overloads find the item and
 * open its data, and the innermost one writes the chunks, each only if those before it succeeded.
 * Data is copied block by block, with cancellation checked and progress reported along the way.
 */
#include "core/file/backup/common_backup.h"

#include <string_view>

#include "core/common/bytes.h"
#include "core/common/dynamic_buffer.h"
#include "core/common/error_parameters.h"
#include "core/file/backup/cancellation.h"
#include "core/file/backup/chunk_format.h"
#include "core/file/backup/chunk_output.h"

using namespace FileSystem;

namespace {

constexpr Common::SourceFile Source{"core/file/backup/common_backup"};
constexpr Common::ParameterKind<const char16_t*, const char16_t*> ItemErrorKind{"path,name,$module"};

uint32_t AttributesOf(const i_dir::iterator& item) {
  const uint32_t attributes = item.DOSAttributes();
  if (attributes != i_dir::iterator::Unknown)
    return attributes;
  // Without DOS attributes the type decides, and this relies on the order of ItemType: Directory
  // and whatever follows it count as directories.
  return item.FileType() >= ItemType::Directory ? DosDirectoryAttribute : 0;
}

Common::Error WriteTimes(ChunkWriter& writer, const i_dir::iterator& item) {
  const ItemTimes times{item.ModificationTime(), item.CreationTime()};
  // Zero stands for an unknown time. One known time is enough for the chunk, which then carries
  // the other as 0.
  if (times.modification == 0 && times.creation == 0)
    return {};
  return WriteChunk(writer, ChunkKind::Times, &times, sizeof times);
}

Common::Error WriteItemHeader(ChunkWriter& writer, const i_dir::iterator& item) {
  const ItemHeader header{0, item.FileType(), item.UnixOwner(), item.UnixGroup(), item.UnixMode()};
  // Relies on devices, pipes, sockets and links being neighbours in ItemType. These need a header
  // to be created again, while another item without a known mode goes without one.
  const bool special = header.type >= ItemType::CharacterDevice && header.type <= ItemType::SymLink;
  if (!special && header.mode == i_dir::iterator::Unknown)
    return {};

  Common::DynamicBuffer payload;
  payload.Write(&header, sizeof header);
  if (header.type == ItemType::CharacterDevice || header.type == ItemType::BlockDevice) {
    const DeviceNumbers numbers{item.DeviceMajor(), item.DeviceMinor()};
    payload.Write(&numbers, sizeof numbers);
  } else if (header.type == ItemType::SymLink) {
    const char16_t* known = item.SymLinkTarget();
    // An unknown target is written as an empty one, length 0 and a terminator, so the layout stays
    // valid.
    const std::u16string_view target = known ? known : u"";
    // The length field has 16 bits, so a longer target would be cut short silently.
    if (target.size() > UINT16_MAX)
      return MakeError(Errors::NotSupported, Source.Tag("WriteItemHeader", 48));
    const auto length = static_cast<uint16_t>(target.size());
    payload.Write(&length, sizeof length);
    payload.Write(target.data(), (target.size() + 1) * sizeof(char16_t));
  }
  // The size is known only now and replaces the 0 written first. A link to "ab" gives 20 + 2 + 3 *
  // 2 = 28 bytes, and a device 20 + 8 = 28.
  Common::StoreUnaligned(payload.Data() + offsetof(ItemHeader, size), static_cast<uint32_t>(payload.Size()));
  return WriteChunk(writer, ChunkKind::ItemHeader, payload.Data(), payload.Size());
}

} // namespace

std::unique_ptr<i_dir::iterator> OpenBackupItem(i_dir& dir, const file_identifier* id) {
  return std::unique_ptr<i_dir::iterator>(id ? dir.GetIterator(id) : dir.GetSelfIterator());
}

Common::Error CommonBackupFile(i_dir* dir, const file_identifier* id, const BackupContext& context) {
  const auto item = OpenBackupItem(*dir, id);
  if (!item)
    return dir->TakeLastError();
  std::unique_ptr<i_file> data;
  return CommonBackupFile(*dir, *item, id != nullptr, context, data);
}

Common::Error CommonBackupFile(i_dir& dir, i_dir::iterator& item, bool inside, const BackupContext& context,
                               std::unique_ptr<i_file>& data) {
  const ItemType type = item.FileType();
  // The directory itself is never opened as a file. When nothing is opened, `data` stays as the
  // caller passed it.
  if (inside && (type == ItemType::File || type == FileLikeType) && !(context.flags & BackupContext::SkipData)) {
    data.reset(dir.OpenFile(&item, LockMode::Ranges));
    if (!data)
      return dir.TakeLastError();
  }

  const Common::Error cause = CommonBackupFile(data.get(), &item, context);
  if (!cause.Failed())
    return {};
  // The reason becomes the cause, so the caller learns both which item failed and why.
  return ItemErrorKind
      .Make(Errors::BackupFailed, MessageOf(Errors::BackupFailed), Source.Tag("CommonBackupFile", 80), dir.GetDirPath(),
            item.FileName())
      .SetCause(cause);
}

Common::Error CommonBackupFile(i_file* data, i_dir::iterator* item, const BackupContext& context) {
  if (!item)
    return MakeError(Errors::OpenFailed, Source.Tag("CommonBackupFile", 87));
  if (!context.writer)
    return MakeError(Errors::WriteFailed, Source.Tag("CommonBackupFile", 89));

  ChunkWriter& writer = *context.writer;
  const bool described = !(context.flags & BackupContext::DataOnly);
  const uint32_t attributes = AttributesOf(*item);

  Common::Error error;
  // Attributes go first because the restoring side creates a directory as soon as it reads the
  // directory bit.
  if (described)
    error = WriteChunk(writer, ChunkKind::Attributes, &attributes, sizeof attributes);
  if (!error.Failed() && data)
    error = WriteChunk(writer, ChunkKind::Data,
                       [&](ChunkStream& chunk) { return BackupPlainStream(data, &chunk, context); });
  // Directories get no times chunk, also when the bit was only derived from the type.
  if (!error.Failed() && described && !(attributes & DosDirectoryAttribute))
    error = WriteTimes(writer, *item);
  if (!error.Failed() && described)
    error = WriteItemHeader(writer, *item);
  return error;
}

Common::Error BackupPlainStream(i_file* data, ChunkStream* chunk, const BackupContext& context) {
  // With full reads, 40000 bytes move as 16384, 16384 and 7232, and Progress hears 16384, 32768
  // and 40000. One more read gives 0 and ends the loop.
  for (uint64_t total = 0;;) {
    if (Common::Error error = CheckCancelled(context.callback, Source.Tag("BackupPlainStream", 110)); error.Failed())
      return error;
    std::unique_ptr<raw_data> block;
    if (Common::Error error = AllocateBlock(*chunk, ChunkBlockSize, block); error.Failed())
      return error;

    size_t count = 0;
    data->Read(block->Payload().data(), ChunkBlockSize, &count);
    // The end of the data and a failed read leave here alike; the error taken from the file tells
    // them apart. The unused block is dropped.
    if (data->Failed() || count == 0)
      return data->TakeLastError();

    // Checked again so that a stop requested during the read takes effect before the block is
    // written.
    if (Common::Error error = CheckCancelled(context.callback, Source.Tag("BackupPlainStream", 121)); error.Failed())
      return error;
    if (Common::Error error = WriteBlock(*chunk, std::move(block), count); error.Failed())
      return error;
    total += count;
    if (context.callback)
      context.callback->Progress(total);
  }
}
