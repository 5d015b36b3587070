#include "app/updater/client/signature.h"

#include <gmock/gmock.h>

#include <functional>

#include "app/updater/client/staging.h"
#include "app/updater/tests/site.h"
#include "ruze-content/tests/deflate.h"
#include "tests/support/expect.h"

namespace ruze::app::updater {
namespace {

using test::error_of;
using test::ok;

struct Signed {
  std::string public_key;
  std::string message;
  std::string signature;
};

// Another hexadecimal digit in the place of the one at `at`.
std::string with_digit_changed(std::string digits, size_t at) {
  digits[at] = digits[at] == '0' ? '1' : '0';
  return digits;
}

// The published examples, and each of them a bit or a digit away, which must all fail.
TEST(Signature, VerifiesTheStandardsExamplesAndNothingBesideThem) {
  const Signed examples[] = {
      {"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "\x72",
       "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
       "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
      {"fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "\xaf\x82",
       "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac"
       "18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
  };
  for (const auto& [key, message, signature] : examples) {
    EXPECT_TRUE(is_signed_by(message, signature, key)) << key;
    for (const size_t at : {size_t{0}, PUBLIC_KEY_DIGITS / 2, PUBLIC_KEY_DIGITS - 1}) {
      EXPECT_FALSE(is_signed_by(message, signature, with_digit_changed(key, at))) << at;
    }
    for (const size_t at : {size_t{0}, SIGNATURE_DIGITS / 2, SIGNATURE_DIGITS - 1}) {
      EXPECT_FALSE(is_signed_by(message, with_digit_changed(signature, at), key)) << at;
    }
    std::string changed = message;
    changed.back() ^= 1;
    EXPECT_FALSE(is_signed_by(changed, signature, key));
    EXPECT_FALSE(is_signed_by(message + '\0', signature, key));
    EXPECT_FALSE(is_signed_by(message, signature.substr(2), key));
    EXPECT_FALSE(is_signed_by(message, signature + "00", key));
    EXPECT_FALSE(is_signed_by(message, signature, key + "0"));
    EXPECT_FALSE(is_signed_by(message, signature, "g" + key.substr(1)));
  }
}

// The package of `version`, as the maker packs it, with `others` beside its manifest and program.
std::string package_of(std::string_view version, std::vector<test::ZipMember> others = {},
                       std::string_view system = "test", std::string_view program = "a.exe") {
  others.push_back(
      {"release.json", fmt::format(R"({{"version":"{}","system":"{}","program":"{}"}})", version,
                                   system, program)});
  others.push_back({std::string(program), fmt::format("{} {}", program, version)});
  return test::zip_archive(others);
}

// What reaches the updater: a package, its signature, and what the feed says of it.
struct Offer {
  std::string package;
  std::string signature;
  std::string version = "0.3.0";
  uint64_t extra_bytes = 0;  // listed beyond the package's true size
};

// Each offer is listed with the true SHA-256 of its package, as whoever wrote the feed can, and is
// downloaded as the feed lists it: so also as a check that found it before the copy was updated
// would hand it on.
TEST(Download, StagesOnlyWhatTheMakerSignedAsTheVersionItIs) {
  const TestSigningKey stranger;
  const std::string genuine = package_of("0.3.0");
  const auto signed_offer = [](std::string package, std::string_view version = "0.3.0") {
    return [package = std::move(package), version](const TestSigningKey& maker) {
      return Offer{package, maker.sign(package), std::string(version)};
    };
  };
  const std::string no_program = test::zip_archive(
      {{"release.json", R"({"version":"0.3.0","system":"test","program":"a.exe"})"}});
  const std::string unsafe = package_of("0.3.0", {{"../b.txt", "x"}});
  const std::pair<std::string, std::function<Offer(const TestSigningKey&)>> refusals[] = {
      {"its signature does not verify with the maker's key",
       [&](const TestSigningKey&) { return Offer{genuine, stranger.sign(genuine)}; }},
      {"its signature does not verify with the maker's key",
       [&](const TestSigningKey& maker) {
         return Offer{package_of("0.3.0", {{"b.dll", "more"}}), maker.sign(genuine)};
       }},
      // Refused before it is read as an archive, whose members would be refused too.
      {"its signature does not verify with the maker's key",
       [&](const TestSigningKey&) { return Offer{unsafe, stranger.sign(unsafe)}; }},
      {"the feed gives no signature for it",
       [&](const TestSigningKey&) { return Offer{genuine, ""}; }},
      {fmt::format("it has {} bytes, but the feed says {}", genuine.size(), genuine.size() + 1),
       [&](const TestSigningKey& maker) {
         return Offer{genuine, maker.sign(genuine), "0.3.0", 1};
       }},
      {"it holds a.exe 0.2.5 for test", signed_offer(package_of("0.2.5"))},
      {"it holds a.exe 0.3.0 for other", signed_offer(package_of("0.3.0", {}, "other"))},
      {"it holds b.exe 0.3.0 for test", signed_offer(package_of("0.3.0", {}, "test", "b.exe"))},
      {"it holds 0.2.0, which is not newer than the installed 0.2.0",
       signed_offer(package_of("0.2.0"), "0.2.0")},
      {"it holds 0.1.0, which is not newer than the installed 0.2.0",
       signed_offer(package_of("0.1.0"), "0.1.0")},
      {"release.json is missing", signed_offer(test::zip_archive({{"a.exe", "a.exe 0.3.0"}}))},
      {"a.exe is missing", signed_offer(no_program)},
      {"unsafe member name ../b.txt", signed_offer(unsafe)},
      {"unsafe member name .Update/staged/files/a.exe",
       signed_offer(package_of("0.3.0", {{".Update/staged/files/a.exe", "x"}}))},
      {"unsafe member name UPDATE~1/staged/files/a.exe",
       signed_offer(package_of("0.3.0", {{"UPDATE~1/staged/files/a.exe", "x"}}))},
      {"unsafe member name sub/CONIN$", signed_offer(package_of("0.3.0", {{"sub/CONIN$", "x"}}))},
  };
  const auto download = [](const Site& site, const Offer& offer) {
    site.offer(offer.version, offer.package, offer.signature, offer.extra_bytes);
    const UpdateClient client = ok(site.updater.update_manager(CHECK_TIMEOUT));
    const std::vector<Release> listed =
        ok(parse_feed(site.dir.read(R"(feed\releases.json)"), "test"));
    ProgressChannel progress;
    return client.download(listed.at(0), progress);
  };

  for (const auto& [error, make] : refusals) {
    const Site site;
    EXPECT_EQ(error_of(download(site, make(site.maker))),
              fmt::format("package a.zip is refused: {}", error));
    EXPECT_FALSE(site.dir.has(R"(copy\.update)")) << error;
  }

  const Site site;
  ok(download(site, {genuine, site.maker.sign(genuine)}));
  const Installation installation = ok(Installation::around(site.dir / R"(copy\a.exe)")).value();
  EXPECT_TRUE(is_staged(installation));
  EXPECT_EQ(site.dir.read(R"(copy\.update\staged\files\a.exe)"), "a.exe 0.3.0");
}

}  // namespace
}  // namespace ruze::app::updater
