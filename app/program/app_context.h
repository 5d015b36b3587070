// The fixed description of the program's window and page. Any thread.
#pragma once

#include "ruze-desktop/app_context.h"

namespace ruze::app {

inline constexpr std::string_view PRODUCT_NAME = "KRV Duvoro";
inline constexpr std::string_view PACKAGE_NAME = "krv-duvoro";

// Everything in it is compiled into the program.
desktop::AppContext build_app_context();

}  // namespace ruze::app
