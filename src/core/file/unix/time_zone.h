#pragma once

#include <cstdint>

// UTC minus the local time, as of now and in the zone that TZ names now, in milliseconds.
int64_t GetTimeZoneBias();
