/*
 * Builds the all-or-nothing forms of Read and Write on the counting ones, and gives seekable files
 * defaults for rewinding, measuring and locking, where locking is refused.
 */
#include "core/include/file/file.h"

#include "core/include/file/error.h"

using namespace FileSystem;

namespace {

constexpr Common::SourceFile Source{"core/include/file/file"};

} // namespace

void i_file::Read(void* buffer, size_t size) {
  size_t read = 0;
  Read(buffer, size, &read);
  // The bytes that did arrive are already in the buffer: 5 of 8 still means EndOfData.
  if (read != size)
    StoreError(MakeError(Errors::EndOfData, Source.Tag("Read", 28)));
}

void o_file::Write(const void* buffer, size_t size) {
  size_t written = 0;
  Write(buffer, size, &written);
  if (written != size)
    StoreError(MakeError(Errors::NoSpace, Source.Tag("Write", 47)));
}

void raccess_file::Rewind() { Seek(0); }

// Moves to the end and back, so nothing else may use the file's position meanwhile.
uint64_t raccess_file::GetSize() {
  const int64_t position = Skip(0);
  const int64_t size = SeekEnd(0);
  Seek(position);
  return static_cast<uint64_t>(size);
}

void raccess_file::Unlock(uint64_t, uint64_t) { StoreError(MakeError(Errors::NotSupported, Source.Tag("Unlock", 84))); }

void ri_file::LockShared(uint64_t, uint64_t, bool) {
  StoreError(MakeError(Errors::NotSupported, Source.Tag("LockShared", 102)));
}

void ro_file::LockExclusive(uint64_t, uint64_t, bool) {
  StoreError(MakeError(Errors::NotSupported, Source.Tag("LockExclusive", 117)));
}
