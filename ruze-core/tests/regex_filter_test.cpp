#include "ruze-core/search/regex_filter.h"

#include <gmock/gmock.h>

#include <random>

#include "ruze-core/tests/fixtures.h"
#include "ruze-core/util.h"

namespace ruze::core {
namespace {

using duvoro::RegexFilter;
using fixtures::Texts;

std::unique_ptr<RE2> compiled(const std::string& pattern, bool match_case) {
  RE2::Options options(RE2::Quiet);
  options.set_case_sensitive(match_case);
  return std::make_unique<RE2>(pattern, options);
}

bool re2_matches(const RE2& regex, std::string_view text) {
  return regex.Match(text, 0, text.size(), RE2::UNANCHORED, nullptr, 0);
}

// The filter may let a text through that the expression then refuses, never the other way round.
// Each text is tried as written and folded, so both sides of case matching meet upper case.
void expect_never_refuses_a_match(const std::string& pattern, const Texts& texts) {
  TextBuffer text_buffer, lowered;
  for (const bool match_case : {false, true}) {
    const auto regex = compiled(pattern, match_case);
    ASSERT_TRUE(regex->ok()) << pattern;
    const auto filter = RegexFilter::of(*regex);
    if (!filter) continue;
    for (const std::string& written : texts) {
      for (const std::string& text : {written, util::fold_case(written)}) {
        text_buffer.truncate(0);
        text_buffer.append(text);
        if (re2_matches(*regex, text)) {
          EXPECT_TRUE(filter->may_match(text_buffer.text(), lowered))
              << pattern << " on " << text << (match_case ? ", case matching" : "");
        }
      }
    }
  }
}

const Texts NAMES = {
    "",
    "a",
    "k",
    "K",
    "\u212A",  // KELVIN SIGN, which RE2 folds onto k
    "s",
    "\u017F",  // LONG S, folded onto s
    "ß",
    "straße",
    "STRASSE",
    "abc",
    "xAbCx",
    "deF",
    "foo bar",
    "foobar",
    "_.",
    "report_123.pdf",
    "Report_123.PDF",
    "report_12.pdf",
    "x_\u212A123.",
    "img_0042.jpg",
    "IMG_0042.JPG",
    "img_0042.jpg.bak",
    "rep 2019",
    "REP-2021",
    "rep 1999",
    "Ąžuolas_777.txt",
    "ąžuolas",
    "a\u212Ab",
    std::string(40, 'a') + "_123." + std::string(40, 'B'),
};

TEST(RegexFilter, NeverRefusesANameThatTheExpressionMatches) {
  for (const char* pattern : {"[a-z]+_\\d{3}\\.",
                              "^img_\\d+\\.jpg$",
                              "rep.*20[12]\\d",
                              "abc|def|ghi",
                              "(a|b)(c|d)",
                              "^report",
                              "\\.pdf$",
                              "\\bfoo\\b",
                              "foo\\B",
                              "k",
                              "K",
                              "\\x{212A}",
                              "s",
                              "\\x{17F}",
                              "straße",
                              "ß",
                              "ą|ž",
                              "Ą",
                              "a\\x{212A}b",
                              "akb",
                              "(?i)kelvin",
                              "\\d{4}",
                              "^$",
                              "x*",
                              "a{0}",
                              "[^a]",
                              "report|.*",
                              "(?i)ABC|(?-i)DEF",
                              "a.c",
                              "[kK]1",
                              "\\C_"}) {
    expect_never_refuses_a_match(pattern, NAMES);
  }
}

TEST(RegexFilter, StandsOnlyWhereSomeLiteralIsNeeded) {
  for (const char* pattern : {".*", "x*", "a?", "\\w+", "[a-z]", "^", "a{0}", "report|.*"}) {
    EXPECT_EQ(RegexFilter::of(*compiled(pattern, false)), nullptr) << pattern;
  }
  // Which names it turns away without asking the expression.
  struct Case {
    const char* pattern;
    bool match_case;
    Texts refused;
  };
  const Texts names = {"report_123.pdf", "REPORT_1.PDF", "img_1.jpg", "abc", "Ąž_123.", "a b"};
  for (const Case& one : std::initializer_list<Case>{
           {"[a-z]+_\\d{3}\\.", false, {"abc", "a b"}},
           {"^img_\\d+\\.jpg$", false, {"report_123.pdf", "REPORT_1.PDF", "abc", "a b"}},
           {"ABC|xyz", true, {"report_123.pdf", "REPORT_1.PDF", "img_1.jpg", "a b"}},
           {"ž", false, {"report_123.pdf", "REPORT_1.PDF", "img_1.jpg", "abc", "a b"}},
       }) {
    const auto regex = compiled(one.pattern, one.match_case);
    const auto filter = RegexFilter::of(*regex);
    ASSERT_NE(filter, nullptr) << one.pattern;
    Texts refused;
    TextBuffer text, lowered;
    for (const std::string& name : names) {
      text.truncate(0);
      text.append(name);
      if (!filter->may_match(text.text(), lowered)) refused.push_back(name);
    }
    EXPECT_EQ(refused, one.refused) << one.pattern;
  }
}

// Patterns put together at random from pieces that RE2 turns into atoms in different ways, over
// texts from a few letters that fold into one another.
TEST(RegexFilter, NeverRefusesAMatchOfRandomPatternsOnRandomTexts) {
  const Texts pattern_pieces = {"a",   "b",   "k",   "K",      "s",     "\\x{212A}", "ſ",
                                "ą",   "_",   "\\.", "1",      "\\d",   "[ab]",      "[a-k]",
                                ".",   "\\b", "^",   "$",      "(?i)",  "(?-i)",     "(a|bk)",
                                "ab*", "s+",  "k?",  "(_1|_)", "[^a]1", "\\C",       "(?:s|ß)"};
  const Texts text_pieces = {"a", "A", "b", "B", "k", "K", "\u212A", "s", "S",
                             "ſ", "ß", "ą", "Ą", "_", ".", "1",      "2", " "};
  std::mt19937 random(7);
  const auto below = [&](size_t limit) { return random() % limit; };
  Texts texts;
  for (int count = 0; count < 400; ++count) {
    std::string text;
    for (size_t left = below(9); left > 0; --left) text += text_pieces[below(text_pieces.size())];
    texts.push_back(text);
  }
  for (int count = 0; count < 400; ++count) {
    std::string pattern;
    for (size_t left = 1 + below(4); left > 0; --left) {
      pattern += pattern_pieces[below(pattern_pieces.size())];
      if (below(5) == 0) pattern += '|';
    }
    if (!compiled(pattern, true)->ok()) continue;
    expect_never_refuses_a_match(pattern, texts);
  }
}

// The search gives RE2's answer on every name, whether or not its filter turned the name away.
TEST(RegexFilter, LeavesTheSearchWithRe2sAnswers) {
  Index index;
  fixtures::add_volume(index, "C:");
  for (const std::string& name : NAMES) {
    if (!name.empty()) index.upsert_path("C:\\Docs\\" + name, {});
  }
  for (const char* pattern : {"[a-z]+_\\d{3}\\.", "^img_\\d+\\.jpg$", "k", "s$", "^ą|ž", "ß",
                              "^c:\\\\docs\\\\re", "\\x{212A}"}) {
    for (const bool match_case : {false, true}) {
      for (const bool match_path : {false, true}) {
        const auto regex = compiled(pattern, match_case);
        Texts expected;
        for (const EntryId id : fixtures::search(index, "")) {
          const std::string stored =
              match_path ? index.entry_path(id) : std::string(index.name(id));
          if (re2_matches(*regex, match_case ? stored : util::fold_case(stored))) {
            expected.emplace_back(index.name(id));
          }
        }
        EXPECT_EQ(
            fixtures::find(index, pattern,
                           {.match_case = match_case, .match_path = match_path, .regex = true}),
            expected)
            << pattern << (match_case ? ", case matching" : "") << (match_path ? ", paths" : "");
      }
    }
  }
}

}  // namespace
}  // namespace ruze::core
