#include <gmock/gmock.h>

#include <fmt/core.h>

#include <atomic>

#include "ruze-core/tests/fixtures.h"
#include "tests/support/log_capture.h"

namespace ruze::core {
namespace {

using namespace fixtures;
using testing::ElementsAre;
using testing::IsEmpty;

struct Case {
  std::string_view query;
  Texts names;
  DuvoroOptions options;
};

void expect_results(const Index& index, std::initializer_list<Case> cases) {
  for (const Case& one : cases) {
    EXPECT_EQ(find(index, one.query, one.options), one.names) << one.query;
  }
}

TEST(Search, WordsFollowTheTogglesOfTheQueryThenThoseOfTheOptions) {
  const Index index = drive_with({"Docs\\Report.txt", "REPORT.TXT", "my port.txt", "port-1",
                                  "port_", "ąport", "export port", "ŽALIAS"});
  const Texts whole_words = {"export port", "my port.txt", "port-1"};
  expect_results(index, {
                            {"Report", {"REPORT.TXT", "Report.txt"}},
                            {"case:Report", {"Report.txt"}},
                            {"Report", {"Report.txt"}, {.match_case = true}},
                            {"nocase:Report", {"REPORT.TXT", "Report.txt"}, {.match_case = true}},
                            {"žal", {"ŽALIAS"}},
                            {"ww:port", whole_words},
                            {"port", whole_words, {.whole_word = true}},
                            {"noww:ąp", {"ąport"}, {.whole_word = true}},
                            {"docs", {"Docs"}},
                            {"path:docs", {"Docs", "Report.txt"}},
                            {"docs", {"Docs", "Report.txt"}, {.match_path = true}},
                            {"docs\\rep", {"Report.txt"}},
                            {"nopath:docs\\rep", {}},
                            {"case:path:docs", {}},
                            {"case:C:\\Docs\\", {"Report.txt"}},
                        });
}

TEST(Search, FindsAWordAtEveryPlaceOfALongNameAndNeverAcrossTwoNames) {
  Index index = drive_with({"xxne", "edle"});
  for (size_t before = 0; before < 70; ++before) {
    index.upsert_path("C:\\" + std::string(before, 'n') + "needle", {});
    index.upsert_path("C:\\" + std::string(before, 'n') + "neexle", {});
  }
  EXPECT_EQ(search(index, "needle").size(), 70u);
  EXPECT_THAT(find(index, "xxnee"), IsEmpty());
}

TEST(Search, WildcardsMatchTheWholeNameByCharacters) {
  const Index index =
      drive_with({"docs\\é", "abc", "aéc", "aXbYc", "abcd", "r.pdf", "r.pdf.bak", "aba"});
  expect_results(index, {
                            {"*.pdf", {"r.pdf"}},
                            {"r*", {"r.pdf", "r.pdf.bak"}},
                            {"?", {"é"}},
                            {"a?c", {"abc", "aéc"}},
                            {"a*b*c", {"abc", "aXbYc"}},
                            {"abc**", {"abc", "abcd"}},
                            {"ab*ba", {}},
                            {"case:*X*", {"aXbYc"}},
                            {"*\\docs\\*", {"é"}},
                        });
  EXPECT_EQ(search(index, "**").size(), index.live_entries());
}

TEST(Search, PatternsThatMakeOtherEnginesBacktrackForeverEnd) {
  const Index index = drive_with({std::string(5000, 'a') + "cb"});
  std::string stars;
  for (int count = 0; count < 200; ++count) stars += "*a";
  expect_results(index, {{stars + "b*", {}}, {stars + "*ab", {}}, {"regex:(a*)*ab$", {}}});
}

TEST(Search, RegularExpressions) {
  const Index index = drive_with({"Report.txt", "abc", "Ąžuolas 7", "d\\abc"});
  expect_results(index, {
                            {"regex:^a.c$", {"abc", "abc"}},
                            {"path:regex:^a.c$", {}},
                            {"case:regex:^[A-Z]e", {"Report.txt"}},
                            {"regex:^ĄŽ\\D+\\d", {"Ąžuolas 7"}},
                            {"^report|s 7", {"Report.txt", "Ąžuolas 7"}, {.regex = true}},
                            {"^report", {}, {.match_case = true, .regex = true}},
                            {"^c:.d", {"d", "abc"}, {.match_path = true, .regex = true}},
                        });
  EXPECT_EQ(search(index, "", {.regex = true}).size(), index.live_entries());

  // A range whose ends change places in lower case.
  const test::LogCapture log;
  EXPECT_THAT(find(index, "regex:[À-×]"), IsEmpty());
  EXPECT_TRUE(log.contains("WARN [ruze_core::duvoro] invalid regex [à-×]: "));
}

TEST(Search, FiltersByExtensionSizeDateKindAndFolder) {
  constexpr int64_t IN_2024 = 133'600'000'000'000'000;
  Index index = drive_with({"x.txt\\", "a.txt.bak", "txt", ".gitignore"});
  index.upsert_path("C:\\Users\\guest\\a.TXT", {.size = 600, .modified = IN_2024});
  index.upsert_path("C:\\Users\\b.doc", {.size = 600, .created = IN_2024});
  expect_results(index, {
                            {"ext:txt", {"a.TXT"}},
                            {"ext:gitignore;DOC", {".gitignore", "b.doc"}},
                            {"size:>1k", {"C:", "Users"}},
                            {"size:600", {"guest", "a.TXT", "b.doc"}},
                            {"folder:size:empty", {"x.txt"}},
                            {"dm:<2030", {"a.TXT"}},
                            {"dc:2024", {"b.doc"}},
                            {"file:txt !ext:bak", {"a.TXT", "txt"}},
                            {"parent:c:/users", {"guest", "b.doc"}},
                            {"infolder:C:\\Users", {"guest", "a.TXT", "b.doc"}},
                            {"infolder:C:\\Nowhere|parent:Q:\\", {}},
                            {"!infolder:C:\\Nowhere <doc|guest>", {"guest", "b.doc"}},
                        });
}

TEST(Search, OptionsNarrowTheResults) {
  Index index = drive_with({"in\\sub\\deep", "in\\file", "out\\other", "gone"});
  const EntryId in = at(index, "C:\\in"), sub = at(index, "C:\\in\\sub");
  for (const char* path : {"C:\\", "C:\\out"}) {
    index.upsert_path(path, {.attributes = Entry::HIDDEN, .is_dir = true});
  }
  index.upsert_path("C:\\in\\file", {.attributes = Entry::SYSTEM});
  const EntryId gone = at(index, "C:\\gone");
  index.remove_path("C:\\gone");
  expect_results(index, {
                            {"", {"C:", "in", "out", "sub", "deep", "file", "other"}},
                            {"", {"other", "file", "deep"}, {.folders = false, .descending = true}},
                            {"", {"C:", "in", "out", "sub"}, {.files = false}},
                            {"", {}, {.files = false, .folders = false}},
                            {"", {"sub", "deep", "file"}, {.scope = {in, gone}}},
                            {"", {}, {.scope = {gone, NO_ENTRY}}},
                            {"", {"file"}, {.scope = {in}, .exclude = {sub, gone, NO_ENTRY}}},
                            {"", {"C:", "in", "sub", "deep", "other"}, {.hidden = false}},
                        });
  EXPECT_THAT(find(Index(), "size:0", {.sort = SortKey::Path}), IsEmpty());
}

TEST(Search, AsksAboutContentOnlyWhereNothingCheaperDecides) {
  const Index index = drive_with({"a.txt", "b.txt", "c.pdf"});
  EntryIds asked;
  const auto has_word = [&](std::string_view term, EntryId id) {
    asked.push_back(id);
    return term == R"("two words")" && index.name(id) != std::string_view("a.txt");
  };
  EXPECT_THAT(names_of(index, search(index, "content:\"two words\" txt", {}, has_word)),
              ElementsAre("b.txt"));
  EXPECT_THAT(names_of(index, asked), ElementsAre("a.txt", "b.txt"));
  EXPECT_THAT(find(index, "content:word"), IsEmpty());
}

TEST(Search, ACancelledSearchStopsSoonAndGivesNothing) {
  constexpr uint64_t FILES = 50'000;
  VolumeBuilder builder("C:", VolumeKind::Walk);
  for (uint64_t key = 10; key < FILES; ++key) builder.push(key, ROOT_KEY, "a", {});
  Index index;
  index.commit_volume(std::move(builder));

  const StopFlag cancel;
  std::atomic<size_t> asked = 0;
  const auto cancelling = [&](std::string_view /*term*/, EntryId /*id*/) {
    cancel.request();
    return ++asked > 0;
  };
  const auto run = [&] {
    return duvoro::duvoro(index, *query::parse("content:x"), {}, cancelling, cancel);
  };
  EXPECT_FALSE(run());
  EXPECT_LE(asked.exchange(0), 4096u);
  EXPECT_FALSE(run());
  EXPECT_EQ(asked, 0u);
}

TEST(Completions, OfferTheMostFrequentNamesInTheirFirstSpelling) {
  const Index index = drive_with({"a\\Report.docx", "b\\REPORT.docx", "report.DOCX\\", "rep10",
                                  "rep2", "a\\repz", "b\\repz", "prep", "re"});
  EXPECT_THAT(duvoro::name_completions(index, "REP", 8),
              ElementsAre("Report.docx", "repz", "rep2", "rep10"));
  EXPECT_THAT(duvoro::name_completions(index, "rep", 3),
              ElementsAre("Report.docx", "repz", "rep2"));
  EXPECT_THAT(duvoro::name_completions(index, "", 8), IsEmpty());
  EXPECT_THAT(duvoro::name_completions(index, "rep", 0), IsEmpty());
  EXPECT_THAT(duvoro::name_completions(index, "q", 8), IsEmpty());
}

TEST(Completions, CountEveryNameOfALargeIndexOnce) {
  // Enough that each group of names holds hundreds, which meet in its table.
  constexpr uint64_t NAMES = 5000, COPIES = 10;
  VolumeBuilder builder("C:", VolumeKind::Walk);
  uint64_t key = 10;
  const auto add = [&](uint64_t name, uint64_t copies) {
    for (uint64_t copy = 0; copy < copies; ++copy) {
      builder.push(key++, ROOT_KEY, fmt::format("file{}.txt", name), {});
    }
  };
  for (uint64_t name = 0; name < NAMES; ++name) add(name, COPIES);
  add(4321, 3);
  add(17, 2);
  add(999, 1);
  builder.push(key++, ROOT_KEY, "other.txt", {});
  Index index;
  index.commit_volume(std::move(builder));

  EXPECT_THAT(duvoro::name_completions(index, "FILE", 8),
              ElementsAre("file4321.txt", "file17.txt", "file999.txt", "file0.txt", "file1.txt",
                          "file2.txt", "file3.txt", "file4.txt"));
  EXPECT_THAT(duvoro::name_completions(index, "file49", 3),
              ElementsAre("file49.txt", "file490.txt", "file491.txt"));
}

}  // namespace
}  // namespace ruze::core
