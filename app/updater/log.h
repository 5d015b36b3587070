// The name under which the updater logs. Any thread.
#pragma once

#include "ruze-base/log.h"

namespace ruze::app::updater {

inline constexpr log::Target LOG{"krv_duvoro::updater"};

}  // namespace ruze::app::updater
