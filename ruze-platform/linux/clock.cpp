#include "ruze-platform/clock.h"

#include <ctime>

#include "ruze-base/file_time.h"

namespace ruze::platform {

int64_t current_file_time() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return UNIX_EPOCH_TICKS + now.tv_sec * TICKS_PER_SECOND + now.tv_nsec / 100;
}

int32_t local_time_offset_minutes() {
  tzset();  // the zone may have changed since the last call
  const time_t now = time(nullptr);
  tm local{};
  return localtime_r(&now, &local) ? static_cast<int32_t>(local.tm_gmtoff / 60) : 0;
}

}  // namespace ruze::platform
