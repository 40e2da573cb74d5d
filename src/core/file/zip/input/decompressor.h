#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/common/unix/mutex.h"
#include "core/include/file/file.h"

namespace FileZ {

// Delivers the bytes of one entry. Any thread. The order of the operations is fixed.
class ZipDecompressor {
public:
  // Delivers less than asked only at the end of the entry, and once nothing is left, returns Errors::EndOfData.
  // Data that is damaged or stops early is Errors::Corrupted. An error is returned again until Reset.
  virtual Common::Error Unzip(size_t size, size_t* read, void* buffer) = 0;

  // Goes back to the start of the entry.
  virtual Common::Error Reset() = 0;

  virtual ~ZipDecompressor() = default;
};

// For the entry whose data lies in `source` from `start` up to `end`. Whoever reads that source holds `sourceMutex`
// meanwhile, and both outlive the result. A method other than stored and deflated is reported and gives null.
std::unique_ptr<ZipDecompressor> CreateZipDecompressor(ri_file* source, uint64_t start, uint64_t end, uint16_t method,
                                                       Common::Mutex* sourceMutex);

} // namespace FileZ
