// The program's version, which the top CMakeLists.txt sets. Any thread.
#pragma once

#include <string_view>

namespace ruze::app {

// Such as "0.2.0".
std::string_view version();

}  // namespace ruze::app
