#include "app/commands/tests/command_test.h"
#include "ruze-base/file_time.h"

namespace ruze::app {
namespace {

class Search : public CommandTest {
 protected:
  json::Value rows(const json::Value& gen, uint64_t offset = 0, uint64_t count = 100'000) {
    return call("get_rows", {{"gen", gen}, {"offset", offset}, {"count", count}});
  }

  // The names found, or the error.
  Texts found(const json::Value& args) {
    const json::Value reply = call("duvoro", args);
    if (reply.contains("error")) return {reply["error"].get<std::string>()};
    return column(rows(reply["gen"]), "name");
  }
};

TEST_F(Search, HonoursEveryArgumentAndTheSettings) {
  add("C:\\Work\\", {.modified = 5});
  add("C:\\Work\\Plan.txt", {.size = 30, .modified = 2, .created = 9});
  add("C:\\Work\\plans.doc", {.size = 10, .modified = 3, .created = 1});
  add("C:\\Work\\Secret\\", {.attributes = 0x2});
  add("C:\\Work\\Secret\\open.zip", {.size = 20, .modified = 1, .created = 5});
  add("C:\\Skipped\\plan.old");
  add("C:\\Home\\plan.sys", {.attributes = 0x4});
  {
    const auto settings = state->settings.write();
    settings->exclude = {"C:\\Skipped", "X:\\Absent"};
    settings->scope_groups = {{"Mine", {"X:\\Absent", "C:\\Work\\Secret"}}, {"Ąžuolas", {"C:\\"}}};
  }

  const std::pair<std::string_view, Texts> cases[] = {
      {R"({})", {"C:\\", "Home", "Work", "open.zip", "Plan.txt", "plans.doc"}},
      {R"({"query":"plan","matchCase":true})", {"plans.doc"}},
      {R"({"query":"plan","wholeWord":true})", {"Plan.txt"}},
      {R"({"query":"secret","matchPath":true})", {"open.zip"}},
      {R"({"query":"^p.*c$","regex":true})", {"plans.doc"}},
      {R"({"query":"o","filter":"folders"})", {"Home", "Work"}},
      {R"({"query":"o","filter":"Files"})", {"Home", "Work", "open.zip", "plans.doc"}},
      {R"({"filter":"files","sort":"size"})", {"plans.doc", "open.zip", "Plan.txt"}},
      {R"({"filter":"files","sort":" size"})", {"open.zip", "Plan.txt", "plans.doc"}},
      {R"({"filter":"files","sort":"type"})", {"plans.doc", "Plan.txt", "open.zip"}},
      {R"({"filter":"files","sort":"dc"})", {"plans.doc", "open.zip", "Plan.txt"}},
      {R"({"filter":"files","sort":"DateModified","descending":true})",
       {"plans.doc", "Plan.txt", "open.zip"}},
      {R"({"scope":{"kind":"folder","path":" c:\\work\\ "}})",
       {"open.zip", "Plan.txt", "plans.doc"}},
      {R"({"scope":{"kind":"folder","path":"C:\\Work\\Plan.txt"}})", {}},
      {R"({"scope":{"kind":"folder","path":"C:\\No"}})", {"folder is not indexed: C:\\No"}},
      {R"({"scope":{"kind":"group","name":"mINE"}})", {"open.zip"}},
      {R"({"scope":{"kind":"group","name":"ąžuolas"}})",
       {"no indexed folders in group \"ąžuolas\""}},
      {R"({"query":"content:plan"})", {}},
  };
  for (const auto& [args, names] : cases) {
    EXPECT_EQ(found(test::ok(json::parse(args))), names) << args;
  }
  EXPECT_THAT(found({{"query", "("}, {"regex", true}}).at(0),
              testing::AllOf(testing::StartsWith("invalid regex: "), testing::EndsWith(" (at 0)")));

  state->settings.write()->show_hidden = true;
  EXPECT_EQ(found({{"query", "plan.sys|secret"}}), (Texts{"Secret", "plan.sys"}));
}

TEST_F(Search, RowsShowTheIndexAsItIsNow) {
  add("C:\\x.y\\ĄŽ.tar.GŽ", {.size = 7, .modified = UNIX_EPOCH_TICKS + 19'999, .created = 1});
  add("C:\\x.y\\gone", {.size = 100});
  const json::Value gen = call("duvoro")["gen"];
  state->index.write()->remove_path("C:\\x.y\\gone");

  EXPECT_EQ(text_of("get_rows", {{"gen", gen}, {"offset", 0}, {"count", 9}}),
            R"([{"id":0,"name":"C:\\","path":"","ext":"","size":7,"isDir":true,)"
            R"("modified":0,"created":0},)"
            R"({"id":1,"name":"x.y","path":"C:\\","ext":"","size":7,"isDir":true,)"
            R"("modified":0,"created":0},)"
            R"({"id":3,"name":"","path":"","ext":"","size":0,"isDir":false,)"
            R"("modified":0,"created":0},)"
            R"({"id":2,"name":"ĄŽ.tar.GŽ","path":"C:\\x.y","ext":"gž","size":7,"isDir":false,)"
            R"("modified":1,"created":-11644473599999}])");
}

TEST_F(Search, WindowsAreCutToTheSetAndToFiveThousandRows) {
  for (int n = 0; n < 5100; ++n) add(fmt::format("C:\\d{}\\f{}", n / 100, n));
  const json::Value gen = call("duvoro", {{"filter", "files"}})["gen"];
  constexpr uint64_t HUGE_NUMBER = std::numeric_limits<uint64_t>::max();

  EXPECT_EQ(rows(gen).size(), 5000U);
  EXPECT_EQ(column(rows(gen, 5098, HUGE_NUMBER), "name"), (Texts{"f5098", "f5099"}));
  EXPECT_TRUE(rows(gen, HUGE_NUMBER, HUGE_NUMBER).empty());
}

TEST_F(Search, SortingMakesANewSetAndTheFourNewestAreKept) {
  add("C:\\a", {.size = 1});
  add("C:\\b", {.size = 2});
  EXPECT_EQ(found({{"filter", "files"}}), (Texts{"a", "b"}));
  for (int gen = 2; gen <= 5; ++gen) {
    EXPECT_EQ(column(rows(1), "name"), (Texts{"a", "b"}));
    EXPECT_EQ(call("sort_results", {{"gen", 1}, {"sort", "size"}, {"descending", true}})["gen"],
              gen);
    EXPECT_EQ(column(rows(gen), "name"), (Texts{"b", "a"}));
  }
  EXPECT_TRUE(rows(1).empty());
  EXPECT_EQ(text_of("sort_results", {{"gen", 1}}), "error: result set 1 is gone");
  EXPECT_EQ(call("duvoro")["gen"], 6);
}

}  // namespace
}  // namespace ruze::app
