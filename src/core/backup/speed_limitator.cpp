#include "core/backup/speed_limitator.h"

#include <algorithm>
#include <new>
#include <thread>

#include "core/backup/alignment.h"
#include "core/backup/file_proxy.h"

namespace {

using backupmedia::AlignDown;
using backupmedia::FileProxy;
using backupmedia::PacingClock;
using std::chrono::milliseconds;

class SystemClock final : public PacingClock {
public:
  milliseconds Now() override {
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  }
  void Sleep(milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

// Speed is measured over a window of a few writes, so that a long pause does not buy a long burst.
class SpeedLimitatorBase : public FileProxy, public backupmedia::SpeedLimitatorBase {
public:
  bool IsFailed() const override { return Failed(); }
  void WriteThrough(const void* buffer, size_t size, size_t* written) override { Inner().Write(buffer, size, written); }

protected:
  SpeedLimitatorBase(std::unique_ptr<o_file> inner, PacingClock& clock) : FileProxy(std::move(inner)), clock_(clock) {}

  // Waits for this write's turn first.
  void WritePaced(const void* buffer, size_t size, size_t* written) {
    if (window_.writes != 0) {
      const milliseconds delay = Delay(clock_.Now() - window_.start, window_.bytes, window_.slept);
      if (delay > milliseconds::zero()) {
        clock_.Sleep(delay);
        window_.slept += delay;
      }
    }
    if (window_.writes == 0 || window_.writes == WritesPerWindow)
      window_ = {.start = clock_.Now()};

    WriteThrough(buffer, size, written);
    window_.bytes += *written;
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

class AbsoluteSpeedLimitator final : public SpeedLimitatorBase {
public:
  AbsoluteSpeedLimitator(std::unique_ptr<o_file> inner, PacingClock& clock, uint64_t bytesPerSecond, uint32_t alignment)
      : SpeedLimitatorBase(std::move(inner), clock), bytesPerSecond_(bytesPerSecond),
        chunkSize_(AlignDown(std::min<uint64_t>(bytesPerSecond + alignment - 1, UINT32_MAX), alignment)) {}

  void Write(const void* buffer, size_t size, size_t* written) override {
    *written = 0;
    while (!IsFailed() && *written < size) {
      const size_t chunk = std::min(size - *written, chunkSize_);
      size_t count = 0;
      WritePaced(static_cast<const uint8_t*>(buffer) + *written, chunk, &count);
      *written += count;
      if (count < chunk)
        return;
    }
  }

private:
  milliseconds Delay(milliseconds elapsed, uint64_t bytes, milliseconds /*slept*/) const override {
    return milliseconds(bytes * 1000 / bytesPerSecond_) - elapsed;
  }

  const uint64_t bytesPerSecond_;
  const size_t chunkSize_; // One second's worth.
};

class PercentSpeedLimitator final : public SpeedLimitatorBase {
public:
  PercentSpeedLimitator(std::unique_ptr<o_file> inner, PacingClock& clock, int64_t writingPercent)
      : SpeedLimitatorBase(std::move(inner), clock), sleepingPercent_(100 - writingPercent) {}

  void Write(const void* buffer, size_t size, size_t* written) override {
    *written = 0;
    if (!IsFailed() && size != 0)
      WritePaced(buffer, size, written);
  }

private:
  milliseconds Delay(milliseconds elapsed, uint64_t /*bytes*/, milliseconds slept) const override {
    return elapsed * sleepingPercent_ / 100 - slept;
  }

  const int64_t sleepingPercent_;
};

} // namespace

namespace backupmedia {

PacingClock& PacingClock::System() {
  static constinit SystemClock clock;
  return clock;
}

std::unique_ptr<o_file> CreateSpeedLimitator(std::unique_ptr<o_file> file, int64_t limit, uint32_t alignment,
                                             PacingClock& clock) {
  if (limit == 0 || limit < -99)
    return file;
  if (limit < 0)
    return std::unique_ptr<o_file>(new (std::nothrow) PercentSpeedLimitator(std::move(file), clock, -limit));
  return std::unique_ptr<o_file>(
      new (std::nothrow) AbsoluteSpeedLimitator(std::move(file), clock, static_cast<uint64_t>(limit), alignment));
}

} // namespace backupmedia
