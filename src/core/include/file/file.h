#pragma once

// The file interfaces. A prefix names the access: i for input, o for output, s for sized, r for random.
// Positions and sizes count bytes from the start of the file. Destroying a file closes it.
//
// An implementation hides the two-argument Read and Write unless it says `using i_file::Read`.

#include <cstddef>
#include <cstdint>

#include "core/common/file_object.h"

class i_file : public virtual file_object {
public:
  // Reads less than asked, without an error, at the end of the file.
  virtual void Read(void* buffer, size_t size, size_t* read) = 0;
  ~i_file() override = default;

  // Reads all, or fails with Errors::EndOfData.
  void Read(void* buffer, size_t size);
};

class o_file : public virtual file_object {
public:
  // Writes less than asked, without an error, when the file can take no more.
  virtual void Write(const void* buffer, size_t size, size_t* written) = 0;
  virtual void Flush() {}
  ~o_file() override = default;

  // Writes all, or fails with Errors::NoSpace.
  void Write(const void* buffer, size_t size);
};

class sized_file : public virtual file_object {
public:
  virtual void Rewind() = 0;
  virtual uint64_t GetSize() = 0;
  ~sized_file() override = default;
};

class raccess_file : public virtual sized_file {
public:
  void Rewind() override;
  // Leaves the position where it was.
  uint64_t GetSize() override;
  ~raccess_file() override = default;

  // From the start, from the position and from the end. Each returns the new position.
  virtual int64_t Seek(int64_t position) = 0;
  virtual int64_t Skip(int64_t delta) = 0;
  virtual int64_t SeekEnd(int64_t delta) = 0;

  // For this and the two locking operations, a length of 0 reaches to the end of the file however it grows.
  // By default none of them is supported.
  virtual void Unlock(uint64_t offset, uint64_t length);
};

class si_file : public i_file, public virtual sized_file {};

class ri_file : public si_file, public virtual raccess_file {
public:
  virtual void LockShared(uint64_t offset, uint64_t length, bool wait);
};

class ro_file : public o_file, public virtual raccess_file {
public:
  // Cuts the file or extends it with zeros. The position stays.
  virtual void Truncate(uint64_t size) = 0;
  virtual void LockExclusive(uint64_t offset, uint64_t length, bool wait);
};

class rio_file : public ri_file, public ro_file {};
