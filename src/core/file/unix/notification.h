#pragma once

// POSIX directories are watched by one thread for the whole process, which compares their modification times one
// after the other: each about once a second, and less often when there are more than ten. A change before its
// first look at a directory is not reported.

#include <cstdint>

// Runs when the module is unloaded, and waits for a listener that is being called. No directory may be watching
// by then, and none can start afterwards.
void StopNotificationThread();

// The time of day, in milliseconds since 1970-01-01 UTC. The thread does not pause by it: setting the clock back
// would stall every watch.
uint64_t GetCurrentTimeMs();
