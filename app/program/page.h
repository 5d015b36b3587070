// The files that the page's build produced, compiled into the program by cmake/page.cmake.
#pragma once

#include <span>
#include <string_view>

#include "ruze-desktop/app_context.h"

namespace ruze::app::page {

// Keyed by their paths below the page's origin, such as "/index.html".
std::span<const desktop::Asset> assets();
std::string_view security_policy();
// For systems where a program has no icon resource.
std::string_view icon_png();

}  // namespace ruze::app::page
