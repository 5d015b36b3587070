#include "app/updater/client/signature.h"

#include <sodium.h>

#include <array>
#include <optional>

namespace ruze::app::updater {
namespace {

static_assert(PUBLIC_KEY_DIGITS == 2 * crypto_sign_PUBLICKEYBYTES);
static_assert(SIGNATURE_DIGITS == 2 * crypto_sign_BYTES);

template <size_t Size>
std::optional<std::array<unsigned char, Size>> from_hex(std::string_view digits) {
  std::array<unsigned char, Size> bytes{};
  size_t size = 0;
  const char* end = nullptr;
  if (sodium_hex2bin(bytes.data(), bytes.size(), digits.data(), digits.size(), nullptr, &size,
                     &end) != 0 ||
      size != Size || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

bool is_signed_by(std::string_view message, std::string_view signature,
                  std::string_view public_key) {
  // Does its work once, whichever thread comes first.
  if (sodium_init() < 0) return false;
  const auto key = from_hex<crypto_sign_PUBLICKEYBYTES>(public_key);
  const auto bytes = from_hex<crypto_sign_BYTES>(signature);
  return key && bytes &&
         crypto_sign_verify_detached(bytes->data(),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key->data()) == 0;
}

}  // namespace ruze::app::updater
