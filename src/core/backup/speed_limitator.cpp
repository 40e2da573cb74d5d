#include "core/backup/speed_limitator.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <thread>

#include "core/backup/alignment.h"
#include "core/backup/file_proxy.h"

namespace backupmedia {

// Speed is measured over a window of a few writes, so that a long pause does not buy a long burst.
class SpeedLimit {
public:
  using milliseconds = std::chrono::milliseconds;

  explicit SpeedLimit(PacingClock& clock) : clock_(clock) {}
  virtual ~SpeedLimit() = default;

  // The most that one write may take before the next turn.
  virtual size_t ChunkSize(uint32_t alignment) const = 0;

  // Waits for the turn of the next write, which then tells what it wrote.
  void AwaitTurn() {
    if (window_.writes != 0) {
      const milliseconds delay = Delay(clock_.Now() - window_.start, window_.bytes, window_.slept);
      if (delay > milliseconds::zero()) {
        clock_.Sleep(delay);
        window_.slept += delay;
      }
    }
    if (window_.writes == 0 || window_.writes == WritesPerWindow)
      window_ = {.start = clock_.Now()};
  }

  void Count(size_t written) {
    window_.bytes += written;
    ++window_.writes;
  }

private:
  static constexpr uint32_t WritesPerWindow = 10;

  struct Window {
    milliseconds start{};
    milliseconds slept{};
    uint64_t bytes = 0;
    uint32_t writes = 0;
  };

  // How long to wait now, given the window so far. Negative when the writer is behind.
  virtual milliseconds Delay(milliseconds elapsed, uint64_t bytes, milliseconds slept) const = 0;

  PacingClock& clock_;
  Window window_;
};

} // namespace backupmedia

namespace {

using backupmedia::AlignDown;
using backupmedia::FileProxy;
using backupmedia::PacingClock;
using backupmedia::SpeedLimit;
using std::chrono::milliseconds;

class SystemClock final : public PacingClock {
public:
  milliseconds Now() override {
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  }
  void Sleep(milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

class AbsoluteSpeedLimit final : public SpeedLimit {
public:
  AbsoluteSpeedLimit(PacingClock& clock, uint64_t bytesPerSecond)
      : SpeedLimit(clock), bytesPerSecond_(bytesPerSecond) {}

  // One second's worth.
  size_t ChunkSize(uint32_t alignment) const override {
    return AlignDown(std::min<uint64_t>(bytesPerSecond_ + alignment - 1, UINT32_MAX), alignment);
  }

private:
  milliseconds Delay(milliseconds elapsed, uint64_t bytes, milliseconds /*slept*/) const override {
    return milliseconds(bytes * 1000 / bytesPerSecond_) - elapsed;
  }

  const uint64_t bytesPerSecond_;
};

class PercentSpeedLimit final : public SpeedLimit {
public:
  PercentSpeedLimit(PacingClock& clock, int64_t writingPercent)
      : SpeedLimit(clock), sleepingPercent_(100 - writingPercent) {}

  // A whole write at once.
  size_t ChunkSize(uint32_t /*alignment*/) const override { return SIZE_MAX; }

private:
  milliseconds Delay(milliseconds elapsed, uint64_t /*bytes*/, milliseconds slept) const override {
    return elapsed * sleepingPercent_ / 100 - slept;
  }

  const int64_t sleepingPercent_;
};

// Writes in chunks, each when the limit gives it its turn.
class SpeedLimitator final : public FileProxy, public backupmedia::SpeedLimitatorBase {
public:
  SpeedLimitator(std::unique_ptr<o_file> inner, std::shared_ptr<SpeedLimit> limit, uint32_t alignment)
      : FileProxy(std::move(inner)), limit_(std::move(limit)), chunkSize_(limit_->ChunkSize(alignment)) {}

  bool IsFailed() const override { return Failed(); }
  void WriteThrough(const void* buffer, size_t size, size_t* written) override { Inner().Write(buffer, size, written); }

  void Write(const void* buffer, size_t size, size_t* written) override {
    *written = 0;
    while (!IsFailed() && *written < size) {
      const size_t chunk = std::min(size - *written, chunkSize_);
      size_t count = 0;
      limit_->AwaitTurn();
      WriteThrough(static_cast<const uint8_t*>(buffer) + *written, chunk, &count);
      limit_->Count(count);
      *written += count;
      if (count < chunk)
        return;
    }
  }

private:
  const std::shared_ptr<SpeedLimit> limit_;
  const size_t chunkSize_;
};

} // namespace

namespace backupmedia {

PacingClock& PacingClock::System() {
  static constinit SystemClock clock;
  return clock;
}

bool IsSpeedLimit(int64_t limit) { return limit != 0 && limit >= -99; }

std::shared_ptr<SpeedLimit> CreateSpeedLimit(int64_t limit, PacingClock& clock) {
  if (!IsSpeedLimit(limit))
    return nullptr;
  try {
    if (limit < 0)
      return std::make_shared<PercentSpeedLimit>(clock, -limit);
    return std::make_shared<AbsoluteSpeedLimit>(clock, static_cast<uint64_t>(limit));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<o_file> CreateSpeedLimitator(std::unique_ptr<o_file> file, std::shared_ptr<SpeedLimit> limit,
                                             uint32_t alignment) {
  if (!limit)
    return file;
  return std::unique_ptr<o_file>(new (std::nothrow) SpeedLimitator(std::move(file), std::move(limit), alignment));
}

std::unique_ptr<o_file> CreateSpeedLimitator(std::unique_ptr<o_file> file, int64_t limit, uint32_t alignment,
                                             PacingClock& clock) {
  if (!IsSpeedLimit(limit))
    return file;
  std::shared_ptr<SpeedLimit> pace = CreateSpeedLimit(limit, clock);
  return pace ? CreateSpeedLimitator(std::move(file), std::move(pace), alignment) : nullptr;
}

} // namespace backupmedia
