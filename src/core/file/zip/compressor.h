#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/include/file/file.h"
#include "core/include/file/raw_data.h"

namespace FileZ {

// Turns the entries of an archive, one after the other, into raw deflate data. One thread of its own deflates and
// another writes to the output, which the caller may touch only between Finish and the next block. One caller at a
// time. The order of the operations is fixed.
//
// Each operation returns the compressor's error. One that has failed stays failed and refuses further blocks.
class ZipCompressor {
public:
  // Bytes that are accepted and not yet written. A larger block waits until it is the only one.
  static constexpr uint64_t InFlightLimit = 10 << 20;

  // Both wait for room and queue the block. WriteRaw passes it by the deflate stream, as Compress does at the stored
  // level.
  virtual Common::Error WriteRaw(std::unique_ptr<raw_data> block) = 0;
  virtual Common::Error Compress(std::unique_ptr<raw_data> block) = 0;

  // Begins a new deflate stream. Only after Finish.
  virtual Common::Error Reset() = 0;
  // Ends the deflate stream, and returns when all of the entry has been handed to the output.
  virtual Common::Error Finish() = 0;
  // Writes what is queued and ends the threads. Nothing may be queued or finished afterwards.
  virtual Common::Error Stop() = 0;

  // A block with a copy of the bytes.
  virtual std::unique_ptr<raw_data> CreateData(const void* data, size_t size) = 0;

  // The bytes handed to the output since creation. Exact after Finish.
  virtual uint64_t GetWrittenSize() = 0;

  // Stops first.
  virtual ~ZipCompressor() = default;
};

// The output must outlive the compressor. A compressor that could not be started holds Errors::OutOfMemory.
std::unique_ptr<ZipCompressor> CreateZipCompressor(o_file* output, uint32_t level);

} // namespace FileZ
