#include "ruze-platform/clock.h"

#include "ruze-platform/windows/file_time.h"

namespace ruze::platform {

int64_t current_file_time() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  return ticks(now);
}

int32_t local_time_offset_minutes() {
  TIME_ZONE_INFORMATION zone{};
  switch (GetTimeZoneInformation(&zone)) {
    case TIME_ZONE_ID_STANDARD:
      return -(zone.Bias + zone.StandardBias);
    case TIME_ZONE_ID_DAYLIGHT:
      return -(zone.Bias + zone.DaylightBias);
    case TIME_ZONE_ID_UNKNOWN:
      return -zone.Bias;
    default:
      return 0;
  }
}

}  // namespace ruze::platform
