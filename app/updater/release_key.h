// The maker's public key, which every release must be signed with: the build setting
// DUVORO_RELEASE_KEY, whose private half signs the packages of ./dev package. Any thread.
#pragma once

#include <string_view>

namespace ruze::app::updater {

// 64 hexadecimal digits.
std::string_view built_in_release_key();

}  // namespace ruze::app::updater
