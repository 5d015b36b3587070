#include "app/commands/tests/command_test.h"

namespace ruze::app {
namespace {

class Suggest : public CommandTest {
 protected:
  Texts inserts(std::string_view text) {
    return column(call("suggest", {{"text", text}}), "insert");
  }
};

TEST_F(Suggest, CompletesTheWordAtTheCursor) {
  add_volume("\\\\nas\\share");
  for (const auto* path :
       {"C:\\Windows\\a.PDF", "C:\\Windows\\b.pdf", "C:\\Windows.old\\c.png", "C:\\windows.txt",
        "C:\\Program Files\\Mill Works\\my notes.thirteenbytes", "C:\\example"}) {
    add(path);
  }
  const std::pair<std::string_view, Texts> cases[] = {
      {"", {}},
      {"!", {}},
      {"ex ", {}},
      {"e", {"ext:"}},
      {"!EX", {"!ext:", "!example"}},
      {"example", {}},
      {"my", {"\"my notes.thirteenbytes\""}},
      {"ex*", {}},
      {"photos size:>1", {"size:>1mb", "size:>10mb", "size:>100mb", "size:>1gb"}},
      {"size:>1M", {}},
      {"DM:This", {"DM:thisweek", "DM:thismonth", "DM:thisyear"}},
      {"ext:", {"ext:pdf", "ext:png", "ext:txt"}},
      {"EXT:Doc;P", {"EXT:Doc;pdf", "EXT:Doc;png"}},
      {"ext:doc,p", {}},
      {"case:ex", {}},
      {"c:\\win", {"C:\\Windows", "C:\\Windows.old"}},
      {"C:\\Windows", {"C:\\Windows.old"}},
      {"C:\\absent\\", {}},
      {"parent:", {"parent:C:\\", "parent:\\\\nas\\share\\"}},
      {"a path:\"C:\\Program Files\\Mi", {"path:\"C:\\Program Files\\Mill Works\""}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(inserts(text), expected) << text;

  // Positions count UTF-16 units: the first character is two.
  for (const int cursor : {3, 5, 12}) {
    EXPECT_EQ(text_of("suggest", {{"text", "😀\u00a0!EXT:x;pd rest"}, {"cursor", cursor}}),
              R"([{"label":"ext:x;pdf","insert":"!EXT:x;pdf","kind":"ext","start":3,"end":12}])");
  }
}

TEST_F(Suggest, HistoryComesFirstAndTheListIsShort) {
  state->settings.write()->history = {"EX", "ex", "ext:", "other", "exa", "exb", "exc", "7", "8"};
  for (int n = 10; n < 30; ++n) add(fmt::format("C:\\ex{}\\", n));

  EXPECT_EQ(inserts("").size(), 8U);
  EXPECT_EQ(inserts("ex"), (Texts{"EX", "ext:", "exa", "exb", "ex10", "ex11", "ex12", "ex13",
                                  "ex14", "ex15", "ex16", "ex17"}));
  state->settings.write()->history = {"C:\\ a"};
  EXPECT_EQ(inserts("C:\\").size(), 12U);
  EXPECT_EQ(inserts("C:\\").back(), "C:\\ex20");
}

TEST_F(Suggest, ExtensionsAreCountedAgainOnlyAfterFiveMinutes) {
  EXPECT_EQ(inserts("ext:"), Texts{});
  add("C:\\a.new");
  clock.advance(std::chrono::seconds(299));
  EXPECT_EQ(inserts("ext:"), Texts{});
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(inserts("ext:"), Texts{"ext:new"});
}

}  // namespace
}  // namespace ruze::app
