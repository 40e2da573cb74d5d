#pragma once

#include <sys/time.h>

#include <array>
#include <cstdint>

// Between the system's times and the interfaces' milliseconds since 1970.

// Wraps for a time that no clock gives but a file system may hold.
inline int64_t ToMilliseconds(const timespec& time) {
  return static_cast<int64_t>(static_cast<uint64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000);
}

// The system refuses a negative fraction, so a time before 1970 borrows a second.
inline timeval ToTimeval(int64_t milliseconds) {
  const int64_t borrowed = milliseconds % 1000 < 0 ? 1 : 0;
  return {milliseconds / 1000 - borrowed, (milliseconds % 1000 + borrowed * 1000) * 1000};
}

// A request's times as utimes and futimes take them.
template <typename Request>
std::array<timeval, 2> TimesOf(const Request& request) {
  return {ToTimeval(request.accessTime), ToTimeval(request.modificationTime)};
}

// The same as utimensat takes them.
template <typename Request>
std::array<timespec, 2> SpecifiedTimesOf(const Request& request) {
  const std::array<timeval, 2> times = TimesOf(request);
  return {timespec{times[0].tv_sec, times[0].tv_usec * 1000}, timespec{times[1].tv_sec, times[1].tv_usec * 1000}};
}
