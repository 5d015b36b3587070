#include "app/time_zone.h"

#include <algorithm>
#include <cstdint>

#include "ruze-core/query/values.h"
#include "ruze-platform/clock.h"

namespace ruze::app {
namespace {
constexpr int32_t MINUTES_PER_DAY = 1440;
}

void refresh_utc_offset() {
  core::log_utc_offset_minutes =
      std::clamp(platform::local_time_offset_minutes(), -MINUTES_PER_DAY, MINUTES_PER_DAY);
}

}  // namespace ruze::app
