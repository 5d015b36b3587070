// The name under which the dealings with the desktop are logged.
#pragma once

#include "ruze-base/log.h"

namespace ruze::desktop {

inline constexpr log::Target LOG{"krv_duvoro::win"};

}  // namespace ruze::desktop
