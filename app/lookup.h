// Finding an entry by a path that a person typed or chose. Any thread that holds the index lock.
#pragma once

#include <optional>
#include <string_view>

#include "ruze-core/index/index.h"

namespace ruze::app {

// White space around the path and backslashes at its end make no difference: C: finds C:\.
std::optional<core::EntryId> lookup_path_lenient(const core::Index& index, std::string_view path);

}  // namespace ruze::app
