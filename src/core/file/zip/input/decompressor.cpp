/*
 * Delivers the bytes of one ZIP entry in pieces, either as they are stored or inflated with zlib.
 * Both decompressors read through an EntryRange of their own, which keeps a position within a
 * source that others share. Inflated data passes through two buffers: NeedMoreZippedData fills the
 * input when inflate runs dry, NeedMoreUnzippedData refills the output, and Unzip hands that out.
 * Unzip takes the decompressor's own lock first and the source's second.
 */
#include "core/file/zip/input/decompressor.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "core/file/zip/records.h"
#include "core/include/file/error.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;
using FileSystem::MakeError;

constexpr Common::SourceFile Source{"zip_decompressor"};

// An entry's range of a file that others read too.
struct EntryRange {
  // Reads less than asked, without an error, at the end of the range or of the file.
  Common::Error Read(void* buffer, size_t size, size_t& count) {
    count = 0;
    size = std::min<uint64_t>(size, Remaining());
    if (size == 0)
      return {};

    // The seek and the read need one lock, or another reader of the source could move its position
    // in between.
    const Common::ScopedLock lock(*sourceMutex);
    source->Seek(static_cast<int64_t>(streamCurr));
    if (!source->Failed())
      source->Read(buffer, size, &count);
    // EndOfData only means that the file stops before the range does. The caller sees that from a
    // short count, and the position moves just by what was read.
    if (Common::Error error = source->TakeLastError(); error.Failed() && error.Code() != Errors::EndOfData) {
      count = 0;
      return error;
    }
    streamCurr += count;
    return {};
  }

  uint64_t Remaining() const { return streamCurr < streamEnd ? streamEnd - streamCurr : 0; }
  void Rewind() { streamCurr = streamStart; }

  ri_file* source;
  Common::Mutex* sourceMutex;
  uint64_t streamStart;
  uint64_t streamEnd;
  uint64_t streamCurr = streamStart;
};

class ZipNonCompressedDecompressorImpl final : public ZipDecompressor {
public:
  explicit ZipNonCompressedDecompressorImpl(const EntryRange& range) : range_(range) {}

  Common::Error Unzip(size_t size, size_t* read, void* buffer) override {
    const Common::ScopedLock lock(mutex_);
    *read = 0;
    if (error_.Failed() || size == 0)
      return error_;
    if (!Source.Check(buffer != nullptr, "\"Method works with non zero 'buff' argument.\" && buff", 223))
      return MakeError(Errors::ReadFailed, Source.Tag("Unzip", 223));
    Source.Check(range_.streamCurr <= range_.streamEnd, "StreamCurr <= StreamEnd", 224);

    if (range_.Remaining() == 0)
      return error_ = MakeError(Errors::EndOfData, Source.Tag("Unzip", 231));
    // Reads of 80 bytes from an entry of 100 give 80, then 20 with success, then EndOfData. If the
    // file holds just 50 of the 100, the first read gives 50 together with Corrupted.
    error_ = range_.Read(buffer, size, *read);
    if (!error_.Failed() && *read < size && range_.Remaining() != 0)
      error_ = MakeError(Errors::Corrupted, Source.Tag("Unzip", 245));
    return error_;
  }

  Common::Error Reset() override {
    const Common::ScopedLock lock(mutex_);
    range_.Rewind();
    return error_ = {};
  }

private:
  Common::Mutex mutex_;
  EntryRange range_;
  Common::Error error_;
};

class ZipCompressedDecompressorImpl final : public ZipDecompressor {
public:
  // Takes no lock: the creator may hold the source's, which is otherwise taken second.
  explicit ZipCompressedDecompressorImpl(const EntryRange& range) : range_(range) { error_ = Restart(); }
  ~ZipCompressedDecompressorImpl() override { inflateEnd(&stream_); }

  Common::Error Unzip(size_t size, size_t* read, void* buffer) override {
    const Common::ScopedLock lock(mutex_);
    *read = 0;
    while (*read < size && !error_.Failed()) {
      if (unzippedCurr_ == unzippedEnd_) {
        error_ = NeedMoreUnzippedData();
        continue;
      }
      const size_t count = std::min<size_t>(size - *read, unzippedEnd_ - unzippedCurr_);
      std::copy_n(unzippedCurr_, count, static_cast<uint8_t*>(buffer) + *read);
      unzippedCurr_ += count;
      *read += count;
    }
    // EndOfData after some bytes is held back: this call reports success, and the next finds the
    // error in error_ and delivers nothing. Other errors come back at once, even if *read is not
    // 0.
    return *read != 0 && error_.Code() == Errors::EndOfData ? Common::SuccessError : error_;
  }

  Common::Error Reset() override {
    const Common::ScopedLock lock(mutex_);
    return error_ = Restart();
  }

private:
  Common::Error Restart() {
    // Frees the previous state before stream_ is cleared, or it would leak. In the constructor
    // stream_ is still all zero, which zlib turns down without harm.
    inflateEnd(&stream_);
    stream_ = {};
    unzippedCurr_ = unzippedEnd_ = output_.data();
    ended_ = false;
    range_.Rewind();
    // Negative window bits select raw deflate data, as ZIP stores it, without zlib's header and
    // checksum.
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK)
      return {Errors::CreateFailed, ZipDecompressorNotStartedKey, Source.Tag("Reset", 100)};
    return {};
  }

  // Inflate may hold output long after it has taken its last input, so it gets more only when it gives nothing.
  Common::Error NeedMoreUnzippedData() {
    Source.Check(unzippedCurr_ == unzippedEnd_, "UnzippedCurr == UnzippedEnd", 169);
    if (ended_)
      return MakeError(Errors::EndOfData, Source.Tag("NeedMoreZippedData", 138));

    stream_.next_out = output_.data();
    stream_.avail_out = static_cast<uInt>(output_.size());
    const int result = inflate(&stream_, Z_NO_FLUSH);
    const bool starved = result == Z_BUF_ERROR && stream_.avail_in == 0;
    // Success here leaves the output empty, so the loop in Unzip calls again and inflate goes on
    // with the new input. The first call after Restart takes this way, as there is no input yet.
    if (starved)
      return NeedMoreZippedData();
    if (result != Z_OK && result != Z_STREAM_END) {
      return MakeError(result == Z_MEM_ERROR ? Errors::OutOfMemory : Errors::Corrupted,
                       Source.Tag("NeedMoreUnzippedData", 187));
    }
    // The last output may come together with the end of the stream, so it is delivered first and
    // EndOfData waits for the following call.
    ended_ = result == Z_STREAM_END;
    unzippedCurr_ = output_.data();
    unzippedEnd_ = stream_.next_out;
    return {};
  }

  Common::Error NeedMoreZippedData() {
    size_t count = 0;
    if (Common::Error error = range_.Read(input_.data(), input_.size(), count); error.Failed())
      return error;
    // The range has run out before inflate reported the end of the stream, so the entry is cut
    // short.
    if (count == 0)
      return MakeError(Errors::Corrupted, Source.Tag("NeedMoreZippedData", 150));
    stream_.next_in = input_.data();
    stream_.avail_in = static_cast<uInt>(count);
    return {};
  }

  Common::Mutex mutex_;
  EntryRange range_;
  Common::Error error_;
  z_stream stream_{};
  bool ended_ = false; // The deflate stream has. Whatever follows it in the range is not read.
  std::array<uint8_t, 4096> input_{};
  std::array<uint8_t, 8192> output_{};

  // The part of the output that is not yet delivered.
  const uint8_t* unzippedCurr_ = nullptr;
  const uint8_t* unzippedEnd_ = nullptr;
};

} // namespace

std::unique_ptr<ZipDecompressor> CreateZipDecompressor(ri_file* source, uint64_t start, uint64_t end, uint16_t method,
                                                       Common::Mutex* sourceMutex) {
  const EntryRange range{source, sourceMutex, start, end};
  // A failed start of zlib does not show here. The new object keeps the error, and its first Unzip
  // returns it.
  if (method == LowLevel::DeflatedMethod)
    return std::make_unique<ZipCompressedDecompressorImpl>(range);
  if (method == LowLevel::StoredMethod)
    return std::make_unique<ZipNonCompressedDecompressorImpl>(range);
  Source.Report("\"There are 'ZIP_COMPRESSION_METHOD_STORE' or 'ZIP_COMPRESSION_METHOD_DEFLATE' allowed only\" && "
                "(method == ZIP_COMPRESSION_METHOD_DEFLATE || method == ZIP_COMPRESSION_METHOD_STORE)",
                291);
  return nullptr;
}

} // namespace FileZ
