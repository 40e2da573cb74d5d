#include "core/file/unix/time_zone.h"

#include <ctime>

int64_t GetTimeZoneBias() {
  const time_t now = std::time(nullptr);
  tm local{};
  // As mktime does, see TZ as it is now; localtime_r alone may keep the zone of its first call.
  tzset();
  return localtime_r(&now, &local) ? -local.tm_gmtoff * 1000 : 0;
}
