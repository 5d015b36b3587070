/*
 * Runs each search against a real database in two ways, as the sorted keys of the matching
 * documents and as ranked hits, and expects both to name the same documents. Every test gets a
 * folder and an index of its own from the fixture. Query syntax is checked first, then matching
 * and odd input, and last the order, scores and snippets.
 */
#include "ruze-content/index/query.h"

#include <random>

#include "ruze-content/index/tests/test_database.h"

namespace ruze::content::index {
namespace {

using namespace std::string_literals;
using test::ok;

class ContentQuery : public testing::Test, public TestDatabase {
 protected:
  Texts ranked(std::string_view text, uint64_t limit = 10) const {
    Texts paths;
    for (const ContentHit& hit : ok(duvoro(*index, text, limit))) paths.push_back(hit.display_path);
    return paths;
  }

  // Keys must be listed in sorted order, as found() sorts them. Ranked hits carry display paths
  // instead, so the documents need names that equal their own keys, as "a" does.
  void expect_found(const std::vector<std::pair<std::string, Texts>>& cases) const {
    for (const auto& [text, keys] : cases) {
      EXPECT_EQ(found(text), keys) << text;
      EXPECT_THAT(ranked(text), testing::UnorderedElementsAreArray(keys)) << text;
    }
  }
};

TEST_F(ContentQuery, QuotesEveryTermAndDropsThoseWithoutALetterOrDigit) {
  // An unclosed quote runs to the end, so the star in "open  phrase* stays part of the text.
  // Elsewhere a star at the end of a term makes a prefix, and several count as one: c*d*** becomes
  // "c*d"*. Without any term left the result is nullopt, not an empty expression.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {R"(annual "tax report" 2024*)", R"("annual" AND "tax report" AND "2024"*)"},
      {R"(annual"report"s)", R"("annual" AND "report" AND "s")"},
      {R"(a "open  phrase*)", R"("a" AND "open  phrase*")"},
      {R"("a b"* c*d***)", R"("a b" AND "c*d"*)"},
      {"e-mail\u00a0½\u3000字", R"("e-mail" AND "½" AND "字")"},
      {"", std::nullopt},
      {R"( -- * "" " )", std::nullopt},
  };
  for (const auto& [text, expression] : cases) EXPECT_EQ(build_match_query(text), expression);
}

TEST_F(ContentQuery, FindsWordsPrefixesAndPhrasesWhateverTheirCaseAndDiacritics) {
  apply({Upsert{"a", "The annual tax report, by e-mail"}, Upsert{"b", "Reports on a report tax"},
         Upsert{"c", "ĄŽUOLŲ giraitė; etude"}, Upsert{"d", std::string(5000, '.') + " Étude"}});
  expect_found({
      {"REPORT tax", {"a", "b"}},
      {"report annual", {"a"}},
      {"report etude", {}},
      {"repo", {}},
      {"repo* on", {"b"}},
      {R"("tax report")", {"a"}},
      {"e-mail", {"a"}},
      {"azuolu GIRAIT*", {"c"}},
      {"ąžuol*", {"c"}},
      {"étude", {"c", "d"}},
      {"*", {}},
  });
}

TEST_F(ContentQuery, OperatorsAreOrdinaryWords) {
  apply({Upsert{"cat", "cat"}, Upsert{"dog", "dog"}, Upsert{"pair", "dog cat"},
         Upsert{"words", "body cat or dog not near and"}});
  // As an operator, OR would also return cat, dog and pair; as a word it leaves the one document
  // that contains it. The NUL splits dog and cat within one term, which then matches only where
  // they stand side by side, as in pair.
  expect_found({
      {"cat OR dog", {"words"}},
      {"cat NOT dog", {"words"}},
      {"AND", {"words"}},
      {"NEAR(cat dog)", {}},
      {"body:cat", {"words"}},
      {"{body}: cat", {"words"}},
      {"^cat", {"cat", "pair", "words"}},
      {"-dog", {"dog", "pair", "words"}},
      {"cat + dog", {"pair", "words"}},
      {R"(cat" OR "dog)", {"words"}},
      {"cat\xc3\" OR \"dog", {"words"}},
      {"dog\0cat"s, {"pair"}},
      {"\"dog\0\" OR cat"s, {"words"}},
      {"cat'); DROP TABLE files; --", {}},
  });
  expect_sound();
}

TEST_F(ContentQuery, NoTextFailsOrWidensASearch) {
  // Only the first document has the word anchor that starts each search, so finding the second
  // means that some piece acted as an operator.
  apply({Upsert{"with", "anchor cat dog"}, Upsert{"without", "cat dog or not near and body 1"}});
  const std::string pieces[] = {"\"",     "\"",  " ",    " ",    "*",    "\0"s,  "'",
                                "(",      ")",   ":",    "^",    "-",    "+",    "{",
                                "}",      ",",   "\\",   "1",    "OR",   "AND",  "Ⓐ",
                                "\u0301", "NOT", "NEAR", "body", "\xe2", "\xff", "cat"};
  std::mt19937 random(1);
  for (int round = 0; round < 3000; ++round) {
    std::string text = "anchor ";
    for (size_t count = random() % 9; count > 0; --count) {
      text += pieces[random() % std::size(pieces)];
    }
    SCOPED_TRACE(testing::PrintToString(text));
    const Texts keys = found(text);
    // An empty result is right too: "anchor NOT" asks for a word that the document lacks.
    ASSERT_THAT(keys, testing::IsSubsetOf({"with"}));
    ASSERT_EQ(ranked(text), keys);
  }
}

TEST_F(ContentQuery, GivesTheBestHitsFirstWithTheirSnippets) {
  apply({Upsert{"Once", "A long letter that\nmentions the Tax only in passing"},
         Upsert{"Thrice", "tax tax tax"}, Upsert{"Never", "nothing"},
         Upsert{"Twice", "tax upon tax here"}});
  const std::vector<ContentHit> hits = ok(duvoro(*index, "tax", UINT64_MAX));
  ASSERT_EQ(hits.size(), 3U);
  EXPECT_GT(hits[0].score, hits[1].score);
  EXPECT_GT(hits[2].score, 0);
  EXPECT_EQ(hits[2].snippet, "A long letter that mentions the Tax only in passing");
  EXPECT_EQ(ranked("tax", 2), (Texts{"Thrice", "Twice"}));
  EXPECT_EQ(ranked("tax", 0), Texts{});
}

}  // namespace
}  // namespace ruze::content::index
