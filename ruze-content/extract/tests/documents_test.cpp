// Documents that real programs saved, read as the content index reads them.

#include <gmock/gmock.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"
#include "ruze-content/extract.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"

namespace ruze::content::office {
namespace {

using test::ok;

// What the report says, in the header, the body, its footnote and its table.
constexpr std::string_view REPORT =
    "Žiemgalių bitininkų draugija. Ąžuolyno medaus ataskaita. Šiąnakt ūkininkė įnešė į šiltnamį "
    "čiobrelių ir pušų spurgų, žąsys gūžėsi, o kregždės tęsė skrydį. The efficient workflow finds "
    "official files & folders. Svėrė Ūla Čėsnaitė. Avilys Derlius Liepynė 42 Viržynas 17";

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// Runs of letters and runs of digits: a footnote's number may stand right before its first word.
std::set<std::string> words_of(std::string_view text) {
  std::set<std::string> words;
  std::string word;
  bool digits = false;
  for (size_t at = 0; at <= text.size();) {
    const DecodedChar found = at < text.size() ? decode_utf8(text, at) : DecodedChar{' ', 1, true};
    at += found.size;
    const bool part_of_word = is_alphanumeric(found.value);
    if (!word.empty() && (!part_of_word || is_digit(found.value) != digits)) {
      words.insert(std::exchange(word, {}));
    }
    if (part_of_word) append_utf8(word, found.value);
    digits = is_digit(found.value);
  }
  return words;
}

TEST(Documents, GiveEveryWordOfTheirText) {
  const std::set<std::string> report = words_of(REPORT);
  ASSERT_EQ(report.size(), 37U);
  for (const char* name : {"report.docx", "report.xlsx", "report.pptx", "report.odt", "report.ods",
                           "report.odp", "report.rtf", "report.html", "report.pdf",
                           "report-chromium.pdf", "report-ghostscript.pdf"}) {
    const std::string path = test::source_path(std::string("ruze-content/tests/fixtures/") + name);
    const std::set<std::string> found = words_of(ok(extract_text(path, StopFlag())));
    std::vector<std::string> missing;
    std::ranges::set_difference(report, found, std::back_inserter(missing));
    EXPECT_THAT(missing, testing::IsEmpty()) << name;
  }
}

TEST(Documents, ThatAreEncryptedSaySo) {
  const std::string path = test::source_path("ruze-content/tests/fixtures/encrypted.pdf");
  EXPECT_EQ(test::error_of(extract_text(path, StopFlag())), "encrypted");
}

}  // namespace
}  // namespace ruze::content::office
