#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/include/file/file.h"

namespace backupmedia {

// The time by which a speed limit is kept.
class PacingClock {
public:
  // Since any fixed moment. Never runs backwards.
  virtual std::chrono::milliseconds Now() = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;

  // The monotonic clock, so that setting the time of day cannot stall a writer.
  static PacingClock& System();

protected:
  ~PacingClock() = default;
};

// How a way of limiting speed reaches its proxy. The order of the operations is fixed.
class SpeedLimitatorBase {
public:
  virtual bool IsFailed() const = 0;
  // Writes at once, and leaves the outcome in the inner file.
  virtual void WriteThrough(const void* buffer, size_t size, size_t* written) = 0;

protected:
  ~SpeedLimitatorBase() = default;
};

// Slows down the writes to `file`. A positive limit is in bytes per second, written in chunks that are multiples of
// `alignment`; -99 to -1 is the percentage of the time that may be spent writing; anything else gives `file` itself.
// Null when memory runs out.
//
// A failure of `file` shows as a short write, and as the error of the next Flush.
std::unique_ptr<o_file> CreateSpeedLimitator(std::unique_ptr<o_file> file, int64_t limit, uint32_t alignment,
                                             PacingClock& clock = PacingClock::System());

} // namespace backupmedia
