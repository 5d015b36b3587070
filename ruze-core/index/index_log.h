// Where the index says why it refused or dropped something.
#pragma once

#include "ruze-base/log.h"

namespace ruze::core {

inline constexpr log::Target INDEX_LOG{"ruze_core::index"};

}  // namespace ruze::core
