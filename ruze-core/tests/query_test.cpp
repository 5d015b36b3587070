#include <fmt/core.h>
#include <gmock/gmock.h>

#include <chrono>

#include "ruze-base/file_time.h"
#include "ruze-base/strings.h"
#include "ruze-core/query/query.h"
#include "ruze-platform/clock.h"

namespace ruze::core {
namespace {

using namespace std::chrono;
using Cases = std::initializer_list<std::pair<std::string, std::string_view>>;

constexpr int64_t OFFSET = 2 * 3600;

query::LocalDay on(sys_days day) { return {day.time_since_epoch().count(), OFFSET}; }

// A tree as text, its dates as the local days at whose midnight they lie.
struct Printer {
  std::string operator()(const Query& query) const { return std::visit(*this, query.node); }
  std::string operator()(const Query::Text& node) const {
    return fmt::format("'{}'{}", node.text, toggles(node.toggles));
  }
  std::string operator()(const Query::Regex& node) const {
    return fmt::format("/{}/{}", node.pattern, toggles(node.toggles));
  }
  std::string operator()(const Query::Ext& node) const {
    return "ext " + join(node.extensions, "+");
  }
  std::string operator()(const Query::Size& node) const {
    return replace_all(fmt::format("{}..{}", node.min, node.max), "18446744073709551615", "max");
  }
  std::string operator()(const Query::Modified& node) const { return dates(node); }
  std::string operator()(const Query::Created& node) const { return "created " + dates(node); }
  std::string operator()(const Query::Kind& node) const { return node.folders ? "dirs" : "files"; }
  std::string operator()(const Query::Parent& node) const { return "parent " + node.path; }
  std::string operator()(const Query::InFolder& node) const { return "below " + node.path; }
  std::string operator()(const Query::Content& node) const { return "content " + node.text; }
  std::string operator()(const Query::All& /*node*/) const { return "all"; }
  std::string operator()(const Query::And& node) const { return list(node.operands, " & "); }
  std::string operator()(const Query::Or& node) const { return list(node.operands, " | "); }
  std::string operator()(const Query::Not& node) const { return "!" + (*this)(*node.operand); }

  std::string list(const std::vector<Query>& operands, std::string_view between) const {
    std::vector<std::string> texts;
    std::ranges::transform(operands, std::back_inserter(texts), *this);
    return "(" + join(texts, between) + ")";
  }
  static std::string toggles(Toggles set) {
    const auto one = [](Tri state, const std::string& name) {
      return state == Tri::Inherit ? "" : (state == Tri::On ? "+" : "-") + name;
    };
    return one(set.match_case, "case") + one(set.path, "path") + one(set.whole_word, "word");
  }
  static std::string dates(query::DateRange range) {
    return day(range.from) + ".." + day(range.to);
  }
  static std::string day(int64_t ticks) {
    if (ticks == INT64_MIN || ticks == INT64_MAX) return ticks < 0 ? "min" : "max";
    const sys_seconds local{seconds((ticks - UNIX_EPOCH_TICKS) / TICKS_PER_SECOND + OFFSET)};
    if (floor<days>(local) != local) return "not midnight";
    const year_month_day date = floor<days>(local);
    return fmt::format("{}-{}-{}", int(date.year()), unsigned(date.month()), unsigned(date.day()));
  }
};

std::string printed(const query::Parsed<ParsedQuery>& parsed) {
  if (!parsed) return fmt::format("{} at {}", parsed.error().message, parsed.error().position);
  return parsed->root ? Printer()(*parsed->root) : "nothing";
}

void expect_parsed(Cases cases, sys_days today = 2025y / January / 15) {
  for (const auto& [text, tree] : cases)
    EXPECT_EQ(printed(query::parse(text, on(today))), tree) << text;
}

std::string repeated(std::string_view text, size_t count) {
  return join(std::vector(count, text), "");
}

TEST(Query, OperatorsBindFromAndOverOrToNotAndStrayOnesAreIgnored) {
  expect_parsed({{"a b|c d", "('a' & ('b' | 'c') & 'd')"},
                 {"!a|b c", "((!'a' | 'b') & 'c')"},
                 {"<a b>|!<c d>", "(('a' & 'b') | !('c' & 'd'))"},
                 {"!!a", "'a'"},
                 {"!<!a>", "'a'"},
                 {"a\u00A0b!", "('a' & 'b!')"},
                 {"<a b", "('a' & 'b')"},
                 {"a>b", "('a' & 'b')"},
                 {"a||b", "('a' & 'b')"},
                 {"<a|> b", "('a' & 'b')"},
                 {"|a| !", "'a'"},
                 {"", "nothing"},
                 {" | ! <> !> ", "nothing"}});
}

TEST(Query, QuotesKeepBlanksOperatorsAndColonsAsText) {
  expect_parsed({{R"("my file")", "'my file'"},
                 {R"(a"|<b>"c "open end)", "('a|<b>c' & 'open end')"},
                 {R"("ext:pdf" ext":"pdf)", "('ext:pdf' & 'ext:pdf')"},
                 {R"(path:"case:C:\Program Files")", R"('case:C:\Program Files'+path)"},
                 {R"(C:\dir :x other:x)", R"(('C:\dir' & ':x' & 'other:x'))"},
                 {R"(""<a>)", "(all & 'a')"}});
}

TEST(Query, Modifiers) {
  expect_parsed({{"CASE:path:ww:x", "'x'+case+path+word"},
                 {"case:nocase:nopath:wholeword:noww:x", "'x'-case-path-word"},
                 {"nowholeword:files:x", "(files & 'x'-word)"},
                 {"folder: dir: folders: file:\"\"", "(dirs & dirs & dirs & (files & all))"},
                 {"EXT:\"pdf;..DOCX, Ž,\"", "ext pdf+docx+ž"},
                 {"ext:.;, parent:\" \" regex: case: content:", "(all & all & all & all & all)"},
                 {"parent:\" C:\\a \" infolder:D:", "(parent C:\\a & below D:)"},
                 {"case:size:>1", "2..max"},
                 {"size: >1mb", "(all & '1mb')"},
                 {"x regex:<a|b> y", "('x' & /<a|b>/ & 'y')"},
                 {"case:REGEX:a|\" b\"", "/a| b/+case"},
                 {"myregex:a|b", "('myregex:a' | 'b')"}});
}

TEST(Query, SizeAndDateModifiersCarryOverToAlternativesThatFit) {
  expect_parsed({{"size:1|2|3", "(1..1 | 2..2 | 3..3)"},
                 {"size:1|pdf|3", "(1..1 | 'pdf' | '3')"},
                 {"size:1|\"2\"", "(1..1 | '2')"},
                 {"!size:1|2", "(!1..1 | '2')"},
                 {"ext:pdf|doc", "(ext pdf | 'doc')"},
                 {"size:1|DC:2020|2022",
                  "(1..1 | created 2020-1-1..2021-1-1 | created 2022-1-1..2023-1-1)"}});
}

TEST(Query, ErrorsTellWhereTheyAre) {
  expect_parsed({{repeated("<", 64) + "a", "'a'"},
                 {repeated("<", 100'000), "groups nested too deeply at 64"},
                 {repeated("!", 100'001) + "a", "!'a'"},
                 {repeated("ww:", 8) + "x", "'x'+word"},
                 {"ž " + repeated("ww:", 10'000), "too many modifiers at 30"},
                 {"a <file:size:\" 5 apples\">", "invalid size:  5 apples at 13"},
                 {"datemodified:soon", "invalid date: soon at 13"},
                 {"regex:(", "invalid regex: missing ): ( at 6"}});
  EXPECT_EQ(printed(query::compile_regex("a (")), "invalid regex: missing ): a ( at 0");
  EXPECT_EQ(printed(query::compile_regex(" a|\"b")), "/ a|\"b/");
  EXPECT_EQ(printed(query::compile_regex("")), "nothing");
}

TEST(Query, Sizes) {
  // A fraction is read as a double: one too small for it is 0, one too large is refused.
  const std::string tiny = "0." + std::string(330, '0') + "1";
  const std::string subnormal = "0." + std::string(309, '0') + "1";
  expect_parsed(
      {{"size:\"10 MB\"", "10485760..10485760"},
       {"size:=1.5k", "1536..1536"},
       {"size:.5", "1..1"},
       {"size:2.5", "3..3"},
       {"size:0.49", "0..0"},
       {"size:" + tiny, "0..0"},
       {"size:>" + tiny + "t", "1..max"},
       {"size:" + subnormal + "..1", "0..1"},
       {"size:>1mib", "1048577..max"},
       {"size:>=2.g", "2147483648..max"},
       {"size:<1kb", "0..1023"},
       {"size:<=1t", "0..1099511627776"},
       {"size:<0", "1..0"},
       {"size:>99999999t", "max..max"},
       {"size:99999999.5t", "max..max"},
       {"size:..1k", "0..1024"},
       {"size:\"2k .. \"", "2048..max"},
       {"size:10k..1k", "10240..1024"},
       {"size:empty|tiny|small|medium", "(0..0 | 0..10240 | 10241..102400 | 102401..1048576)"},
       {"size:large|HUGE|gigantic", "(1048577..16777216 | 16777217..134217728 | 134217729..max)"},
       {"size:>", "all"}});
  const std::string not_finite = std::string(400, '9') + ".5";
  for (const char* value : {"many", "kb", ".", "1.2.3", "0.0.1", "1e3", "-1", ">huge", "<>", "1..x",
                            "18446744073709551616", not_finite.c_str()}) {
    EXPECT_FALSE(query::parse_size_filter(value)) << value;
  }
}

TEST(Query, Dates) {
  expect_parsed({{"dm:Today", "2025-1-15..2025-1-16"},
                 {"dm:yesterday..tomorrow", "2025-1-14..2025-1-17"},
                 {"dm:week|thismonth", "(2025-1-13..2025-1-20 | 2025-1-1..2025-2-1)"},
                 {"datecreated:lastmonth", "created 2024-12-1..2025-1-1"},
                 {"dm:lastyear..year", "2024-1-1..2026-1-1"},
                 {"dm:2024.02/29", "2024-2-29..2024-3-1"},
                 {"dm:2024-01..2024-3", "2024-1-1..2024-4-1"},
                 {"dm:1601..9999", "1601-1-1..10000-1-1"},
                 {"dm:>2024", "2025-1-1..max"},
                 {"dm:>=2024", "2024-1-1..max"},
                 {"dm:<2024", "min..2024-1-1"},
                 {"dm:<=2024", "min..2025-1-1"},
                 {"dm:..2024", "min..2025-1-1"},
                 {"dm:2024..", "2024-1-1..max"},
                 {"dm:>=", "all"}});
  for (const sys_days today : {2025y / January / 13, 2025y / January / 19}) {
    expect_parsed({{"dm:lastweek", "2025-1-6..2025-1-13"}}, today);
  }
  for (const char* value : {"1600", "24-3-7", "2024-13", "2024-0", "2023-02-29", "1900-2-29",
                            "2024-", "2024-003", "2024-3-7-1", "7.3.2024", "+024", "2024..x"}) {
    EXPECT_FALSE(query::parse_comparison(value, {})) << value;
  }
}

TEST(Query, TodayIsTheLocalDayOfTheClock) {
  for (const int minutes : {-1440, -570, 840, 0}) {
    log_utc_offset_minutes = minutes;
    const int64_t before = platform::current_file_time();
    const auto today = std::get<Query::Modified>(query::parse("dm:today")->root->node);
    EXPECT_LE(today.from, platform::current_file_time());
    EXPECT_GT(today.to, before);
    EXPECT_EQ((today.from / TICKS_PER_SECOND + minutes * 60) % 86'400, 0);
  }
}

// The content index tells words from phrases itself, so a content value keeps its quotes where
// they stood, behind any modifiers, and nothing else changes its reading.
TEST(Query, ContentValuesKeepTheirQuotes) {
  expect_parsed(
      {{R"(content:"tax report")", R"(content "tax report")"},
       {R"(content:"tax report"20* content:a"b c"d)",
        R"((content "tax report"20* & content a"b c"d))"},
       {R"(case:file:content:" tax | <report>")", R"((files & content " tax | <report>"))"},
       {R"(content:"tax report  )", R"(content "tax report")"},
       {R"(content:"" content:" " content:"" "content:x")", "(all & all & all & 'content:x')"},
       {R"(path:"a b" ext:"pdf;doc" parent:" C:\a b ")",
        R"(('a b'+path & ext pdf+doc & parent C:\a b))"}});
}

TEST(Query, ContentTermsAreListedOnceEachNegatedOnesToo) {
  std::vector<std::string> terms;
  query::content_terms(
      *query::parse(R"(content:"a b" x|!file:content:c content:"a b" content:"a b)")->root, terms);
  EXPECT_THAT(terms, testing::ElementsAre(R"("a b")", "c"));
}

}  // namespace
}  // namespace ruze::core
