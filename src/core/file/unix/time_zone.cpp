#include "core/file/unix/time_zone.h"

#include <mutex>

namespace {

std::mutex& ZoneMutex() {
  static std::mutex mutex;
  return mutex;
}

} // namespace

int64_t GetTimeZoneBias() {
  tm local{};
  return ToLocalTime(std::time(nullptr), local) ? -local.tm_gmtoff * 1000 : 0;
}

bool ToLocalTime(time_t seconds, tm& local) {
  const std::scoped_lock lock(ZoneMutex());
  // localtime_r, unlike mktime, need not look at TZ again: without this it may keep the zone of its first call.
  tzset();
  return localtime_r(&seconds, &local) != nullptr;
}

time_t FromLocalTime(tm& local) {
  const std::scoped_lock lock(ZoneMutex());
  return mktime(&local);
}
