#include <gmock/gmock.h>

#include "app/updater/client/sha256.h"
#include "app/updater/tests/site.h"
#include "tests/support/expect.h"

namespace ruze::app::updater {
namespace {

using test::error_of;
using test::ok;
using testing::HasSubstr;

// The published examples: no block, one block, a length that spills over, many blocks.
TEST(Sha256, GivesTheStandardsDigests) {
  const std::pair<std::string, std::string_view> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [bytes, digest] : cases) EXPECT_EQ(sha256_hex(bytes), digest);
}

TEST(SemanticVersion, OrdersNumbersAndPreReleases) {
  const char* const rising[] = {"0.9.0",         "0.10.0",        "1.0.0-2",    "1.0.0-alpha",
                                "1.0.0-alpha.1", "1.0.0-alpha.b", "1.0.0-b.2",  "1.0.0-b.11",
                                "1.0.0",         "1.0.1+old",     "2.0.0-rc-1", "10.0.0"};
  for (size_t i = 0; i < std::size(rising); ++i) {
    for (size_t j = 0; j < std::size(rising); ++j) {
      EXPECT_EQ(ok(SemanticVersion::parse(rising[i])) < ok(SemanticVersion::parse(rising[j])),
                i < j)
          << rising[i] << " and " << rising[j];
    }
  }
}

TEST(SemanticVersion, RefusesOtherTexts) {
  for (const char* text : {"", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1..3", "1.2.3-", "1.2.3-01",
                           "1.2.3+", "1.2.3-a/b", "1.2.3 ", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(SemanticVersion::parse(text)) << text;
  }
}

TEST(Feed, NamesWhatIsWrongWithAnEntry) {
  const std::pair<const char*, json::Value> faults[] = {
      {"version", 3},
      {"system", nullptr},
      {"notes", 1},
      {"size", -1},
      {"size", 1.5},
      {"size", uint64_t{1} << 40},
      {"sha256", "abc"},
      {"sha256", std::string(64, 'g')},
      {"file", "../a.zip"},
      {"file", R"(..\a.zip)"},
      {"file", "C:a.zip"},
      {"file", ".."},
      {"file", ""},
      {"file", "a.zip "},
      {"file", "NUL.zip"},
      {"file", "com1"},
      {"file", "a\n.zip"},
      {"signature", std::string(64, 'a')},
      {"file", "CONIN$"},
      {"file", "conout$.zip"},
      {"file", "Com\u00B9.zip"},
      {"file", "lpt\u00B3"},
      {"file", "LPT0 .zip"},
      {"file", "UPDATE~1"},
      {"file", "KRV-DU~1.ZIP"},
  };
  for (const auto& [key, value] : faults) {
    json::Value entry = feed_entry("1.0.0");
    entry[key] = value;
    EXPECT_THAT(error_of(parse_feed(feed_of({entry}), "test")), HasSubstr(fmt::format("`{}`", key)))
        << value;
  }
  for (const char* text :
       {"", "<html>", "[]", "null", R"({"releases":{}})", R"({"releases":[1]})"}) {
    EXPECT_FALSE(parse_feed(text, "test")) << text;
  }
}

// Near the names of devices and short names, but neither.
TEST(Feed, TakesNamesThatOnlyLookLikeDevices) {
  for (const char* name :
       {"console.zip", "com10.zip", "lpt.zip", "com\u00B4.zip", "conin.zip", "a~b.zip", "a~.zip"}) {
    EXPECT_TRUE(is_plain_name(name)) << name;
  }
}

TEST(Installation, AdmitsOneUpdateAtATime) {
  const Site site;
  const Installation installation = ok(Installation::around(site.dir / R"(copy\a.exe)")).value();
  {
    const platform::FileLock held = ok(installation.lock());
    EXPECT_EQ(error_of(installation.lock()), "another process is updating this copy");
  }
  EXPECT_TRUE(installation.lock());
}

TEST(Source, JoinsNamesToAddressesAndFolders) {
  const std::pair<const char*, const char*> cases[] = {
      {"HTTPS://Host/Feed/", "HTTPS://Host/Feed/a%2Bb%20%23.zip"},
      {"http://host", "http://host/a%2Bb%20%23.zip"},
      {"http:/host", "http:/host/a+b #.zip"},
      {R"(\\server\share)", R"(\\server\share\a+b #.zip)"},
  };
  for (const auto& [location, expected] : cases) {
    EXPECT_EQ((Source{location, CHECK_TIMEOUT}.locate("a+b #.zip")), expected);
  }
}

}  // namespace
}  // namespace ruze::app::updater
