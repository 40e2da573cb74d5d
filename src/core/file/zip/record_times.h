#pragma once

// The two forms that times take in ZIP records. Ours are milliseconds since 1970-01-01 UTC, and 0 when not known.

#include <cstdint>

namespace FileZ::LowLevel {

// Local time in steps of two seconds, the date in the high half; both ways in the zone that TZ names at the call. A
// time outside 1980 to 2107, and so one that is not known, becomes the nearest that can be said.
uint32_t EncodeDosDateTime(int64_t milliseconds);
int64_t DecodeDosDateTime(uint32_t dosTime);

// Steps of 100 nanoseconds since 1601-01-01 UTC, and 0 when not known. Some writers say that with the first DOS time.
// A time outside 1601 to 30828 becomes the nearest that a FILETIME can say, as readers take it: signed.
uint64_t EncodeFileTime(int64_t milliseconds);
int64_t DecodeFileTime(uint64_t fileTime);

} // namespace FileZ::LowLevel
