#pragma once

#include <cstdint>

// UTC minus the local time, as of now, in milliseconds.
int64_t GetTimeZoneBias();
