#include "core/file/zip/record_times.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "core/file/unix/time_zone.h"

namespace FileZ::LowLevel {
namespace {

constexpr int FirstDosYear = 80; // As `tm` counts years.
constexpr int LastDosYear = FirstDosYear + 127;

constexpr uint64_t TicksPerMillisecond = 10'000;
constexpr int64_t MillisecondsFrom1601To1970 = 11'644'473'600'000;
constexpr int64_t MillisecondsFrom1970To1980 = 315'532'800'000;

// A FILETIME is signed to those who read it. The earliest is one millisecond past 0, which means "not known".
constexpr int64_t FirstFileTimeMilliseconds = 1 - MillisecondsFrom1601To1970;
constexpr int64_t LastFileTimeMilliseconds = INT64_MAX / TicksPerMillisecond - MillisecondsFrom1601To1970;

constexpr uint32_t PackDosTime(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                               uint32_t second) {
  return (year - FirstDosYear) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5 |
         std::min((second + 1) / 2, 29U);
}

constexpr uint32_t FirstDosTime = PackDosTime(FirstDosYear, 1, 1, 0, 0, 0);
constexpr uint32_t LastDosTime = PackDosTime(LastDosYear, 12, 31, 23, 59, 59);

} // namespace

uint32_t EncodeDosDateTime(int64_t milliseconds) {
  const time_t seconds = milliseconds / 1000;
  tm local{};
  if (!ToLocalTime(seconds, local) || local.tm_year < FirstDosYear)
    return FirstDosTime;
  if (local.tm_year > LastDosYear)
    return LastDosTime;
  return PackDosTime(local.tm_year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

int64_t DecodeDosDateTime(uint32_t dosTime) {
  const auto bits = [dosTime](int first, int count) { return static_cast<int>(dosTime >> first & ((1 << count) - 1)); };
  tm local{};
  local.tm_sec = 2 * bits(0, 5);
  local.tm_min = bits(5, 6);
  local.tm_hour = bits(11, 5);
  local.tm_mday = bits(16, 5);
  local.tm_mon = bits(21, 4) - 1;
  local.tm_year = bits(25, 7) + FirstDosYear;
  local.tm_isdst = -1;
  return int64_t{FromLocalTime(local)} * 1000;
}

uint64_t EncodeFileTime(int64_t milliseconds) {
  if (milliseconds == 0)
    return 0;
  const int64_t clamped = std::clamp(milliseconds, FirstFileTimeMilliseconds, LastFileTimeMilliseconds);
  return static_cast<uint64_t>(clamped + MillisecondsFrom1601To1970) * TicksPerMillisecond;
}

int64_t DecodeFileTime(uint64_t fileTime) {
  // 1980-01-01 00:00 in the writer's zone, which ours only guesses; the guess is taken once, on the first read.
  static const uint64_t UnsetTime = EncodeFileTime(MillisecondsFrom1970To1980 + GetTimeZoneBias());
  if (fileTime == 0 || fileTime == UnsetTime)
    return 0;
  return static_cast<int64_t>(fileTime / TicksPerMillisecond) - MillisecondsFrom1601To1970;
}

} // namespace FileZ::LowLevel
