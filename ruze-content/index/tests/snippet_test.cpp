/*
 * Checks how search text becomes folded words and how a snippet is cut around the first place
 * where one of them occurs, with lengths counted in characters.
 */
#include "ruze-content/index/snippet.h"

#include <gtest/gtest.h>

namespace ruze::content::index {
namespace {

// Two bytes each, so that a length taken in bytes shows.
std::string filler(size_t characters) {
  std::string text;
  while (characters-- > 0) text += "ж";
  return text;
}

TEST(ContentSnippet, SearchWordsAreFoldedUniqueAndLongestFirst) {
  using Words = std::vector<std::u32string>;
  // The second mail is dropped, and tax stays ahead of ace because words of equal length keep
  // their order in the search.
  EXPECT_EQ(search_words(R"(e-mail "Tax MAIL" ąčę* --)"), (Words{U"mail", U"tax", U"ace", U"e"}));
  EXPECT_EQ(search_words("İŸŁØÐıĸŉ ÆßŒĲſȘΣ"), (Words{U"iylodikn", U"æßœĳſșσ"}));
}

TEST(ContentSnippet, ShowsTheWordsAroundTheFirstHit) {
  const auto f = filler;
  struct Case {
    const char* what;
    std::string head;
    const char* search;
    std::string snippet;
  };
  // A hit gets up to 80 characters on either side, and a cut moves to a space if that costs no
  // more than 15 characters. After 145 letters and a space, the cut at 160 falls back to 145; with
  // the space one earlier it stays at 160.
  const Case cases[] = {
      {"no text", "", "hit", ""},
      {"no hit, short", f(160), "hit", f(160)},
      {"no hit, long", f(161), "hit", f(160) + "…"},
      {"cut back to a space", f(145) + " " + f(99), "hit", f(145) + "…"},
      {"no space within reach", f(144) + " " + f(99), "hit", f(144) + " " + f(15) + "…"},
      {"all context fits", f(80) + "hit" + f(80), "hit", f(80) + "hit" + f(80)},
      {"one too many", f(81) + "hit" + f(81), "hit", "…" + f(80) + "hit" + f(80) + "…"},
      {"start moved on", f(15) + " " + f(65) + "hit", "hit", "…" + f(65) + "hit"},
      {"start not moved", f(16) + " " + f(64) + "hit", "hit", "…" + f(15) + " " + f(64) + "hit"},
      {"shown unfolded", f(200) + "ÉTUDE ", "etude", "…" + f(80) + "ÉTUDE"},
      {"earliest word", "b" + f(200) + "aaa b", "aaa b", "b" + f(80) + "…"},
      {"longer of two at one place", "hits" + f(200), "hit hits", "hits" + f(80) + "…"},
  };
  for (const auto& [what, head, search, snippet] : cases) {
    EXPECT_EQ(make_snippet(head, search_words(search)), snippet) << what;
  }
}

}  // namespace
}  // namespace ruze::content::index
