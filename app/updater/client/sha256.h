// SHA-256, as FIPS 180-4 defines it. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace ruze::app::updater {

// 64 hexadecimal digits in lower case.
std::string sha256_hex(std::string_view bytes);

}  // namespace ruze::app::updater
