/*
 * Backs up one item: the common chunks first, then what POSIX adds. PosixBackupFile opens the item
 * and passes it to CommonBackupFile, then hands the same item, with any data file left open, to
 * WritePosixChunks. Extended attributes are tried for an item of any type, but inode flags and the
 * extra value for files and directories alone. Flags or a value that cannot be read are left out,
 * while a failed write ends the backup with its error.
 */
#include "core/file/unix/posix_backup.h"

#include <cstring>
#include <new>

#include "core/file/backup/chunk_format.h"
#include "core/file/backup/chunk_output.h"
#include "core/file/backup/common_backup.h"
#include "core/file/unix/extended_attributes.h"
#include "core/file/unix/name_conversion.h"
#include "core/file/unix/posix_file.h"
#include "core/file/unix/posix_iterators.h"
#include "core/include/file/error.h"
#include "core/include/file/requests.h"

using namespace FileSystem;

namespace {

constexpr Common::SourceFile Source{"core/file/unix/posix_backup"};

// Through `descriptor`, or by path given -1.
Common::Error WriteExtendedAttribute(ChunkStream& chunk, int descriptor, const std::string& path,
                                     const std::string& name) {
  // The size is asked for first, since head, name and value share one block. The name is stored
  // with its terminating zero: "user.a" has 6 characters, so nameSize is 7 and the value begins 7
  // bytes after the head.
  size_t valueSize = 0;
  if (Common::Error error = GetXattrSize(descriptor, path, name, valueSize); error.Failed())
    return error;

  const auto nameSize = static_cast<uint16_t>(name.size() + 1);
  const size_t valueOffset = sizeof(ExtendedAttributeHead) + nameSize;
  std::unique_ptr<raw_data> block;
  if (Common::Error error = AllocateBlock(chunk, valueOffset + valueSize, block); error.Failed())
    return error;
  const std::span<uint8_t> record = block->Payload();
  if (Common::Error error = GetXattr(descriptor, path, name, record.subspan(valueOffset), valueSize); error.Failed())
    return error;

  Common::StoreUnaligned(record.data(), ExtendedAttributeHead{nameSize, valueSize});
  std::memcpy(record.data() + sizeof(ExtendedAttributeHead), name.c_str(), nameSize);
  return WriteBlock(chunk, std::move(block), valueOffset + valueSize);
}

Common::Error WriteExtendedAttributes(ChunkStream& chunk, int descriptor, const std::string& path) {
  std::vector<std::string> names;
  // Not every file system has them; but an item that could not be reached has them still.
  if (Common::Error error = GetXAttrNameList(descriptor, path, names); error.Failed())
    return error.Code() == Errors::ReadFailed ? error : Common::SuccessError;
  for (const std::string& name : names) {
    // The first attribute that fails ends the whole chunk, and the names after it are not tried.
    if (Common::Error error = WriteExtendedAttribute(chunk, descriptor, path, name); error.Failed())
      return error;
  }
  return {};
}

// 0 when they cannot be read.
uint32_t ReadInodeFlags(i_file* file) {
  if (!file)
    return 0;
  GetFileFlagsRequest request;
  // The error is taken from the file at once, so that flags the file system does not know leave no
  // failure behind on a file still in use.
  file->IOCTL(&request);
  return file->TakeLastError().Failed() ? 0 : request.flags;
}

// 0 when the medium has none.
uint32_t ReadExtraValue(o_dir& dir, const char16_t* name) {
  ItemExtraValueRequest request{{IoctlCode::GetItemExtraValue}, name};
  dir.IOCTL(&request);
  return dir.TakeLastError().Failed() ? 0 : request.value;
}

Common::Error WriteUnlessZero(ChunkWriter& writer, ChunkKind kind, uint32_t value) {
  // A zero writes no chunk at all, so a backup does not tell a value of zero from one that could
  // not be read.
  return value != 0 ? WriteChunk(writer, kind, &value, sizeof value) : Common::SuccessError;
}

// Everything is learnt from the item that the common chunks describe, and from its open data where there is
// one, so that an item swapped in under its name meanwhile adds nothing.
Common::Error WritePosixChunks(ChunkWriter& writer, rio_dir& dir, bool inside, i_dir::iterator& item, i_file* data) {
  const char16_t* dirPath = dir.GetDirPath();
  if (!dirPath)
    return dir.TakeLastError();

  const ItemType type = item.FileType();
  std::unique_ptr<i_file> opened;
  // CommonBackupFile may have left no open data. Only files and directories are opened here: a
  // plain read-only open of a FIFO would wait for a writer. A refused open is no failure; its
  // error is dropped, `data` stays null and the flags count as 0.
  if (!data && (type == ItemType::File || type == ItemType::Directory)) {
    opened.reset(dir.OpenFile(&item, LockMode::Ranges));
    dir.TakeLastError();
    data = opened.get();
  }
  const auto* file = dynamic_cast<const posix_base_file*>(data);
  const auto* held = dynamic_cast<const posix_dir::self_iterator*>(&item);
  // The open file comes first, then the handle of an item that describes itself. Only when neither
  // is there does -1 send the attribute calls to the path.
  const int descriptor = file ? file->GetDescriptor() : held && !held->Failed() ? held->Handle().Descriptor() : -1;

  // The directory path ends in a slash, so "/srv/" and "a" give "/srv/a". For the directory itself
  // nothing is appended.
  const std::string path = ToNativeName((std::u16string(dirPath) + (inside ? item.FileName() : u"")).c_str());
  Common::Error error = WriteChunk(writer, ChunkKind::ExtendedAttributes, [&](ChunkStream& chunk) {
    return WriteExtendedAttributes(chunk, descriptor, path);
  });
  if (error.Failed() || (type != ItemType::File && type != ItemType::Directory))
    return error;

  // Inside the directory, its own name would stand for one of its entries.
  const char16_t* name = inside ? item.FileName() : u".";
  error = WriteUnlessZero(writer, ChunkKind::InodeFlags, ReadInodeFlags(data));
  return error.Failed() ? error : WriteUnlessZero(writer, ChunkKind::ExtraValue, ReadExtraValue(dir, name));
}

} // namespace

Common::Error PosixBackupFile(const BackupContext& context, rio_dir* dir, const file_identifier* id) {
  try {
    const auto item = OpenBackupItem(*dir, id);
    if (!item)
      return dir->TakeLastError();
    std::unique_ptr<i_file> data;
    // `data` must outlive WritePosixChunks, which borrows its descriptor. A null `id` means the
    // directory itself, and is passed on as `inside` being false.
    const Common::Error error = CommonBackupFile(*dir, *item, id != nullptr, context, data);
    return error.Failed() ? error : WritePosixChunks(*context.writer, *dir, id != nullptr, *item, data.get());
  } catch (const std::bad_alloc&) {
    return MakeError(Errors::OutOfMemory, Source.Tag("PosixBackupFile", 96));
  }
}
