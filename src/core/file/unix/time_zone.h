#pragma once

#include <cstdint>
#include <ctime>

// Every conversion between UTC and local time goes through these, so that all of them see the zone that TZ names at
// the moment, also after it has changed while the process runs. They take turns: the C library guards its zone with a
// lock of its own, which a thread checker cannot see.

// UTC minus the local time, as of now, in milliseconds.
int64_t GetTimeZoneBias();

// False where the time has no local form.
bool ToLocalTime(time_t seconds, tm& local);

// As mktime: -1 where the local time has no UTC form.
time_t FromLocalTime(tm& local);
