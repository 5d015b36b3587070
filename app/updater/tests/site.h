// An installed copy of version 0.2.0 and a folder feed for it, which KRVDUVORO_FEED names, with a
// key of the test's own in the place of the maker's.
#pragma once

#include <sodium.h>

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/updater/client/sha256.h"
#include "app/updater/updater.h"
#include "tests/support/files.h"
#include "tests/support/scoped_variable.h"

namespace ruze::app::updater {

inline json::Value feed_entry(std::string_view version) {
  return {{"version", version},
          {"system", "test"},
          {"file", "a.zip"},
          {"size", 1234},
          {"sha256", std::string(64, 'a')}};
}

inline std::string feed_of(const std::vector<json::Value>& entries) {
  return json::Value{{"releases", entries}}.dump();
}

// A new Ed25519 key pair, only ever used by tests.
class TestSigningKey {
 public:
  TestSigningKey() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    crypto_sign_keypair(public_.data(), secret_.data());
  }

  std::string public_key() const { return hex(public_); }

  std::string sign(std::string_view bytes) const {
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         secret_.data());
    return hex(signature);
  }

 private:
  template <size_t Size>
  static std::string hex(const std::array<unsigned char, Size>& bytes) {
    std::string digits(2 * Size + 1, '\0');
    sodium_bin2hex(digits.data(), digits.size(), bytes.data(), Size);
    digits.pop_back();
    return digits;
  }

  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_{};
};

struct Site {
  test::TempDir dir;
  test::ScopedVariable feed_variable{"KRVDUVORO_FEED", dir / "feed"};
  std::string manifest =
      dir.write(R"(copy\release.json)", R"({"version":"0.2.0","system":"test","program":"a.exe"})");
  TestSigningKey maker;
  Updater updater{dir / R"(copy\a.exe)", maker.public_key()};

  void publish(const std::vector<json::Value>& entries) const {
    dir.write(R"(feed\releases.json)", feed_of(entries));
  }
  void break_feed() const { dir.write(R"(feed\releases.json)", "{}"); }

  // Lists `package` alone, as `version` with its true digest, its size and `extra_bytes`, and
  // `signature` unless that is empty.
  void offer(std::string_view version, std::string_view package, std::string_view signature,
             uint64_t extra_bytes = 0) const {
    dir.write(R"(feed\a.zip)", package);
    json::Value entry = feed_entry(version);
    entry["size"] = package.size() + extra_bytes;
    entry["sha256"] = sha256_hex(package);
    if (!signature.empty()) entry["signature"] = signature;
    publish({entry});
  }
};

}  // namespace ruze::app::updater
