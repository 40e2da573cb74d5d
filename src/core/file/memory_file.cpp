/*
 * Keeps a file in a growing vector, with a position that moves independently of the size. Reads
 * and writes are cut to what exists or may exist and report the count, while seeking changes no
 * bytes. Growth goes through Resize, which turns a failed allocation into the file's sticky error.
 */
#include "core/file/memory_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/file/out_of_memory.h"

namespace Common {
namespace {

constexpr SourceFile Source{"core/file/memory_file"};

class MemoryFileImpl final : public MemoryFile {
public:
  void Read(void* buffer, size_t size, size_t* read) override {
    *read = 0;
    // Testing the position first keeps the subtraction below from wrapping.
    if (Failed() || size == 0 || position_ >= bytes_.size())
      return;
    *read = std::min(size, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, *read);
    position_ += *read;
  }

  void Write(const void* buffer, size_t size, size_t* written) override {
    *written = 0;
    if (Failed() || size == 0 || position_ >= MaxSize)
      return;
    // At position 0x3FFFFFF0 a write of 32 bytes stores 16, and the form of Write without a count
    // then reports NoSpace.
    const size_t count = std::min(size, MaxSize - position_);
    if (position_ + count > bytes_.size() && !Resize(position_ + count, Source.Tag("Write", 74)))
      return;
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ += count;
    *written = count;
  }

  void Truncate(uint64_t size) override {
    if (Failed())
      return;
    if (size > MaxSize)
      StoreError(FileSystem::MakeError(FileSystem::Errors::WriteFailed, Source.Tag("Truncate", 88)));
    else
      Resize(size, Source.Tag("Truncate", 97));
  }

  int64_t Seek(int64_t position) override { return MoveTo(0, position); }
  int64_t Skip(int64_t delta) override { return MoveTo(position_, delta); }
  int64_t SeekEnd(int64_t delta) override { return MoveTo(bytes_.size(), delta); }

  uint64_t GetSize() override { return bytes_.size(); }
  const uint8_t* GetData() const override { return bytes_.empty() ? nullptr : bytes_.data(); }

private:
  int64_t MoveTo(uint64_t origin, int64_t delta) {
    // Unsigned arithmetic wraps without undefined behaviour: Skip(-1) at 0 returns -1, and Skip(1)
    // leads back to 0.
    position_ = origin + static_cast<uint64_t>(delta);
    return static_cast<int64_t>(position_);
  }

  // The room doubles, so appending takes amortized constant time, but never beyond what a file can use.
  bool Resize(size_t size, LineTag tag) {
    return FileSystem::CatchOutOfMemory(*this, tag, [&] {
      // Both callers keep the size within MaxSize, as clamp requires. From a capacity of 100, a
      // size of 101 reserves 200 and a size of 500 reserves 500.
      if (size > bytes_.capacity())
        bytes_.reserve(std::clamp(2 * bytes_.capacity(), size, MaxSize));
      bytes_.resize(size);
      return true;
    });
  }

  std::vector<uint8_t> bytes_;
  uint64_t position_ = 0; // A negative position wraps to one far beyond the end.
};

} // namespace

std::unique_ptr<MemoryFile> CreateMemoryFile() { return std::make_unique<MemoryFileImpl>(); }

} // namespace Common
