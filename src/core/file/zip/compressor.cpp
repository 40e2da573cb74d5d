/*
 * Runs deflate and output on two worker threads chained by queues. A caller's block goes to the
 * deflater, whose results go on to the writer, or straight to the writer when its bytes are to
 * stay as they are. Both stages share a count of bytes in flight, which holds callers back, and
 * one error, which keeps them from adding more. Finish closes an entry, and Reset must come before
 * the next one that is deflated.
 */
#include "core/file/zip/compressor.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "core/file/zip/block_worker.h"
#include "core/file/zip/capture_error.h"
#include "core/file/zip/compression_level.h"
#include "core/include/file/error.h"

namespace FileZ {
namespace {

namespace Errors = FileSystem::Errors;

constexpr Common::SourceFile Source{"zip_compressor"};

constexpr size_t OutputBlockSize = 4096;
constexpr int MemoryLevel = 8;

using Block = std::unique_ptr<raw_data>;

class ZipAsyncCompressorImpl final : public ZipCompressor, Common::NonCopyable {
public:
  ZipAsyncCompressorImpl(o_file* output, uint32_t level)
      : output_(output), level_(level), writer_([this](Block block) { WriteStep(*block); }),
        deflater_([this](Block block) { CompressStep(block.get()); }) {
    Reset();
    CheckRunning();
  }

  ~ZipAsyncCompressorImpl() override {
    Stop();
    deflateEnd(&stream_);
  }

  Common::Error WriteRaw(Block block) override {
    // What was queued for compression earlier must reach the writer first.
    deflater_.WaitUntilDrained();
    return Accept(std::move(block), writer_);
  }

  Common::Error Compress(Block block) override {
    return level_ == CompressionLevel::Stored ? WriteRaw(std::move(block)) : Accept(std::move(block), deflater_);
  }

  Common::Error Reset() override {
    // On the zeroed stream of a new object this only returns an error code. Later it frees the
    // previous stream, which the deflater must no longer be using.
    deflateEnd(&stream_);
    stream_ = {};
    const DeflateSettings settings = DeflateSettingsOf(level_);
    // Negative window bits ask zlib for raw deflate data without its header and checksum, as a ZIP
    // entry holds it.
    if (deflateInit2(&stream_, settings.level, Z_DEFLATED, -MAX_WBITS, MemoryLevel, settings.strategy) != Z_OK)
      Fail({Errors::OutOfMemory, ZipCompressorNotStartedKey, Source.Tag("Reset", 155)});
    return GetError();
  }

  Common::Error Finish() override {
    // The null block makes the deflater write the end of the stream; stored entries have no stream
    // to end.
    if (CheckRunning() && level_ != CompressionLevel::Stored)
      deflater_.Push(nullptr);
    // The deflater goes first, because its last step still queues blocks for the writer. Stop
    // keeps the same order.
    deflater_.WaitUntilDrained();
    writer_.WaitUntilDrained();
    return GetError();
  }

  Common::Error Stop() override {
    deflater_.Stop();
    writer_.Stop();
    return GetError();
  }

  Block CreateData(const void* data, size_t size) override {
    Block block = std::make_unique<ClearRawData>(size);
    std::copy_n(static_cast<const uint8_t*>(data), size, block->data.get());
    return block;
  }

  uint64_t GetWrittenSize() override {
    const Common::ScopedLock lock(mutex_);
    return written_;
  }

private:
  // Without both threads a queued block would be waited for without end.
  bool CheckRunning() {
    const bool running = writer_.Running() && deflater_.Running();
    if (!running && !GetError().Failed())
      Fail({Errors::OutOfMemory, ZipCompressorNotStartedKey, Source.Tag("CheckRunning", 120)});
    return running;
  }

  Common::Error Accept(Block block, BlockWorker& worker) {
    CheckRunning();
    {
      const Common::ScopedLock lock(mutex_);
      // With 8 MiB in flight a block of 2 MiB still enters, one of 3 MiB waits for 1 MiB to be
      // released, and one of 12 MiB waits for zero. A failure ends the wait, since blocks lost to
      // it may stay counted.
      room_.Wait(mutex_, Common::Infinite,
                 [&] { return error_.Failed() || inFlight_ == 0 || inFlight_ + block->size <= InFlightLimit; });
      if (error_.Failed())
        return error_;
    }
    Enqueue(std::move(block), worker);
    return GetError();
  }

  // The deflater calls this without waiting for room: its input counts until its step ends, so a
  // large block would wait for itself.
  void Enqueue(Block block, BlockWorker& worker) {
    {
      const Common::ScopedLock lock(mutex_);
      // Counted before the push, or the worker could release the block first and take the count
      // below zero.
      inFlight_ += block->size;
    }
    try {
      worker.Push(std::move(block));
    } catch (const std::bad_alloc&) {
      Fail(FileSystem::MakeError(Errors::OutOfMemory, Source.Tag("Enqueue", 210)));
    }
  }

  void Release(const raw_data& block) {
    const Common::ScopedLock lock(mutex_);
    inFlight_ -= block.size;
    room_.Broadcast();
  }

  // On the deflating thread. Null ends the entry.
  void CompressStep(const raw_data* block) {
    try {
      if (!block)
        return Deflate({}, Z_FINISH);
      for (std::span<uint8_t> rest = block->Payload(); !rest.empty();) {
        const size_t count = std::min<size_t>(rest.size(), std::numeric_limits<uInt>::max());
        Deflate(rest.first(count), Z_NO_FLUSH);
        rest = rest.subspan(count);
      }
      // Released only after its output has been counted, so the count has no gap between the two
      // stages.
      Release(*block);
    } catch (const std::bad_alloc&) {
      Fail(FileSystem::MakeError(Errors::OutOfMemory, Source.Tag("CompressStep", 250)));
    }
  }

  // Room left in the output shows that deflate has taken all input and said all it can.
  void Deflate(std::span<uint8_t> input, int flush) {
    stream_.next_in = input.data();
    stream_.avail_in = static_cast<uInt>(input.size());
    do {
      if (!outputBlock_)
        outputBlock_ = std::make_unique<ClearRawData>(OutputBlockSize);
      stream_.next_out = outputBlock_->data.get();
      stream_.avail_out = OutputBlockSize;
      deflate(&stream_, flush);
      // Output of 10000 bytes leaves as blocks of 4096, 4096 and 1808. If it ends with a full
      // block, deflate is called once more, yields nothing, and the empty block stays for the next
      // input.
      if (stream_.avail_out != OutputBlockSize) {
        outputBlock_->size = OutputBlockSize - stream_.avail_out;
        Enqueue(std::exchange(outputBlock_, nullptr), writer_);
      }
    } while (stream_.avail_out == 0);
  }

  // On the writing thread.
  void WriteStep(const raw_data& block) {
    if (block.size != 0) {
      const Common::Error error = CaptureError(Source.Tag("WriteStep", 290), [&] {
        output_->Write(block.Payload().data(), block.size);
        return output_->TakeLastError();
      });
      if (error.Failed())
        Fail(error);
    }
    const Common::ScopedLock lock(mutex_);
    written_ += block.size;
    Release(block);
  }

  void Fail(Common::Error error) {
    const Common::ScopedLock lock(mutex_);
    error_ = std::move(error);
    room_.Broadcast();
  }

  Common::Error GetError() {
    const Common::ScopedLock lock(mutex_);
    return error_;
  }

  o_file* const output_;
  const uint32_t level_;

  // The deflating thread's, except while it is drained.
  z_stream stream_{};
  Block outputBlock_;

  Common::Mutex mutex_; // Guards the three values below.
  Common::Condition room_;
  Common::Error error_;
  uint64_t inFlight_ = 0; // The sizes of the blocks in both queues and both steps.
  uint64_t written_ = 0;

  // Declared after all that the steps use, and the writer before the deflater, so that the
  // deflater is destroyed first and never outlives its target.
  BlockWorker writer_;
  BlockWorker deflater_;
};

} // namespace

std::unique_ptr<ZipCompressor> CreateZipCompressor(o_file* output, uint32_t level) {
  return std::make_unique<ZipAsyncCompressorImpl>(output, level);
}

} // namespace FileZ
