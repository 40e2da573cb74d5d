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

// A positive limit is in bytes per second; -99 to -1 is the percentage of the time that may be spent writing;
// anything else is no limit.
bool IsSpeedLimit(int64_t limit);

// The pace of one limit, kept over every file that it is given to: the volumes of one archive, written one after the
// other, keep the limit together, whatever their size. Not guarded: one writer at a time. `clock` must outlive it.
class SpeedLimit;

// Null when `limit` is none, or when memory runs out.
std::shared_ptr<SpeedLimit> CreateSpeedLimit(int64_t limit, PacingClock& clock = PacingClock::System());

// Slows down the writes to `file` to the pace of `limit`, in chunks that are multiples of `alignment` under a limit
// in bytes; a null limit gives `file` itself. Null when memory runs out.
//
// A failure of `file` shows as a short write, and as the error of the next Flush.
std::unique_ptr<o_file> CreateSpeedLimitator(std::unique_ptr<o_file> file, std::shared_ptr<SpeedLimit> limit,
                                             uint32_t alignment);

// The same for one file alone, under a limit of its own.
std::unique_ptr<o_file> CreateSpeedLimitator(std::unique_ptr<o_file> file, int64_t limit, uint32_t alignment,
                                             PacingClock& clock = PacingClock::System());

} // namespace backupmedia
