#include <future>

#include "app/commands/tests/command_test.h"

namespace ruze::app {
namespace {

using testing::StartsWith;

using Dispatch = CommandTest;

TEST_F(Dispatch, RefusesUnknownNamesAndMalformedArguments) {
  EXPECT_EQ(text_of("Status"), "error: Command Status not found");
  EXPECT_EQ(text_of("treemap"),
            "error: invalid args `id` for command `treemap`: command treemap missing required key "
            "id");

  const struct {
    std::string_view command, args, key;
  } cases[] = {
      {"treemap", R"({"id":-1})", "id"},
      {"treemap", R"({"id":1.5})", "id"},
      {"treemap", R"({"id":null})", "id"},
      {"treemap", R"({"id":"7"})", "id"},
      {"treemap", R"({"id":4294967296})", "id"},
      {"treemap", R"({"id":0,"minFraction":"x"})", "minFraction"},
      {"get_rows", R"([1,2,3])", "gen"},
      {"duvoro", R"({"regex":1,"query":2})", "query"},
      {"duvoro", R"({"scope":"all"})", "scope"},
      {"duvoro", R"({"scope":{"kind":"drive"}})", "scope"},
      {"duvoro", R"({"scope":{"kind":"folder","name":"x"}})", "scope"},
      {"copy_paths", R"({"ids":[1,-2]})", "ids"},
      {"save_settings", R"({"settings":[]})", "settings"},
      {"save_settings", R"({"settings":{"theme":5}})", "settings"},
  };
  for (const auto& [command, args, key] : cases) {
    EXPECT_THAT(
        text_of(command, test::ok(json::parse(args))),
        StartsWith(fmt::format("error: invalid args `{}` for command `{}`: ", key, command)))
        << args;
  }
  EXPECT_THAT(desktop->actions(), testing::IsEmpty());
  // No refused search took a number; null is as good as absent, and other members do not matter.
  EXPECT_EQ(text_of("duvoro", {{"query", nullptr}, {"other", 1}}),
            R"({"gen":1,"total":1,"elapsedMs":0.0})");
}

TEST_F(Dispatch, APanicFailsOnlyItsOwnCall) {
  desktop->outcome = []() -> Result<> { throw std::runtime_error("boom"); };
  const json::Value root = {{"ids", {0}}};
  EXPECT_EQ(text_of("copy_paths", root), "error: internal error");
  EXPECT_EQ(text_of("open_item", root), "error: shell thread panicked");
  desktop->outcome = [] { return Result<>(); };
  EXPECT_EQ(text_of("copy_paths", root), "null");
}

TEST_F(Dispatch, OpenDialogsHoldUpNothing) {
  // Not std::latch: MinGW's GCC 12 loses its wake-ups.
  std::promise<void> user_answers;
  const std::shared_future<void> answered = user_answers.get_future().share();
  desktop->outcome = [answered] { return answered.wait(), Result<>(); };
  desktop->picked_folder = "C:\\Chosen";
  std::vector<std::future<std::string>> dialogs(20);
  for (auto& dialog : dialogs) dialog = begin("pick_folder");
  EXPECT_TRUE(test::eventually([&] { return desktop->actions().size() == dialogs.size(); }));

  EXPECT_EQ(call("duvoro")["total"], 1);
  user_answers.set_value();
  for (auto& dialog : dialogs) EXPECT_EQ(dialog.get(), R"("C:\\Chosen")");
}

TEST_F(Dispatch, OfSearchesInQuickSuccessionTheLastOneWins) {
  std::vector<std::future<std::string>> replies(50);
  {
    const auto held_up = state->index.write();
    for (auto& reply : replies) reply = begin("duvoro");
  }
  for (size_t gen = 1; gen < replies.size(); ++gen) {
    EXPECT_EQ(replies[gen - 1].get(),
              fmt::format(R"({{"gen":{},"total":0,"elapsedMs":0.0,"error":"cancelled"}})", gen));
  }
  EXPECT_EQ(replies.back().get(), R"({"gen":50,"total":1,"elapsedMs":0.0})");
}

}  // namespace
}  // namespace ruze::app
