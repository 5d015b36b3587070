// The indexed folders whose path starts with what was typed. Any thread that holds the index lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ruze-core/index/index.h"

namespace ruze::app {

// Full paths, spelt as the index has them: volume roots until a backslash is typed, and from then
// on the first few subfolders of the folder before the last backslash.
std::vector<std::string> folder_completions(const core::Index& index, std::string_view typed);

}  // namespace ruze::app
