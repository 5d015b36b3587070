// Ed25519 signatures (RFC 8032), by which a release shows that it comes from the maker. Any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace ruze::app::updater {

// In hexadecimal digits, as the feed and the build setting write them.
inline constexpr size_t PUBLIC_KEY_DIGITS = 64;
inline constexpr size_t SIGNATURE_DIGITS = 128;

// Whether `signature` is that of all of `message` by the holder of `public_key`. Digits that spell
// no signature or no key are never one.
bool is_signed_by(std::string_view message, std::string_view signature,
                  std::string_view public_key);

}  // namespace ruze::app::updater
