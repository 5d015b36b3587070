#include "ruze-desktop/shell.h"

#include <gmock/gmock.h>

#include "ruze-base/strings.h"
#include "tests/support/expect.h"
#include "tests/support/log_capture.h"

namespace ruze::desktop {
namespace {

using test::error_of;
using test::ok;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using namespace std::string_literals;

// Notes every call, and fails those about something "gone".
class NotingShell : public Shell {
 public:
  std::vector<std::string> calls;

  Result<> open_path(std::string_view path) override { return note("open", path); }
  Result<> open_address(std::string_view url) override { return note("browse", url); }
  bool select_in_folder(std::string_view folder, const Paths& items) override {
    return note("select", fmt::format("{}: {}", folder, join(items, " "))).has_value();
  }
  void start_file_manager(std::string_view item) override { (void)note("file manager", item); }
  bool open_properties_dialog(std::string_view path) override {
    return note("properties", path).has_value();
  }
  std::optional<std::string> choose_folder(std::string_view) override { return std::nullopt; }
  Result<> start_elevated(std::string_view, std::string_view) override {
    return fail(Error("cancelled", 1223));
  }

 private:
  Result<> note(std::string_view action, std::string_view subject) {
    calls.push_back(fmt::format("{} {}", action, subject));
    if (subject.contains("gone")) return fail(Error("not found", 2));
    return {};
  }
};

// Each in a folder of its own.
Paths numbered_paths(int count) {
  Paths paths;
  for (int i = 1; i <= count; ++i) paths.push_back(fmt::format(R"(D:\{}\file)", i));
  return paths;
}

TEST(ShellActions, OpenSixteenPathsUpToTheFirstFailure) {
  Paths paths = numbered_paths(20);
  NotingShell shell;
  ok(open_paths(shell, paths));
  EXPECT_THAT(shell.calls, SizeIs(16));

  paths[2] = R"(D:\gone)";
  shell.calls.clear();
  EXPECT_EQ(error_of(open_paths(shell, paths)), R"(cannot open D:\gone (error 2))");
  EXPECT_THAT(shell.calls,
              ElementsAre(R"(open D:\1\file)", R"(open D:\2\file)", R"(open D:\gone)"));
}

TEST(ShellActions, ShowEightPropertiesDialogsWhicheverFail) {
  const test::LogCapture log;
  Paths paths = numbered_paths(10);
  paths[0] = R"(D:\gone)";
  NotingShell shell;
  ok(show_properties(shell, paths));
  EXPECT_THAT(shell.calls, SizeIs(8));
  EXPECT_TRUE(log.contains(R"(SHObjectProperties failed for D:\gone)"));
}

TEST(ShellActions, RevealGroupsByFolderAndOpensRootsFirst) {
  NotingShell shell;
  ok(reveal_in_explorer(shell, {R"(D:\docs\a)", R"(D:\gone\b)", R"(d:\DOCS\c)", R"(E:\)",
                                R"(D:\top)", R"(D:\gone\d)", R"(\\nas\share\)"}));
  EXPECT_THAT(shell.calls, ElementsAre(R"(open E:\)", R"(open \\nas\share\)",
                                       R"(select D:\docs: D:\docs\a d:\DOCS\c)",
                                       R"(select D:\gone: D:\gone\b D:\gone\d)",
                                       R"(file manager D:\gone\b)", R"(select D:\: D:\top)"));
}

TEST(ShellActions, RevealShowsSixteenFoldersWithAllTheirItems) {
  Paths paths = numbered_paths(20);
  paths.emplace_back(R"(D:\1\late)");
  NotingShell shell;
  ok(reveal_in_explorer(shell, paths));
  ASSERT_THAT(shell.calls, SizeIs(16));
  EXPECT_EQ(shell.calls[0], R"(select D:\1: D:\1\file D:\1\late)");
}

TEST(ShellActions, NeverPassOnAPathThatANulWouldCutShort) {
  NotingShell shell;
  for (const auto action : {open_paths, reveal_in_explorer, show_properties}) {
    EXPECT_EQ(error_of(action(shell, {"D:\\run.exe\0.txt"s})), "string contains NUL");
  }
  EXPECT_THAT(shell.calls, IsEmpty());
}

TEST(ShellActions, OpenWebAddressesOnly) {
  NotingShell shell;
  for (const char* url : {"calc.exe", "file:///C:/run.exe", R"(\\nas\run.exe)", " https://a", ""}) {
    EXPECT_EQ(error_of(open_url(shell, url)), "not a web address: "s + url);
  }
  ok(open_url(shell, "HTTPS://a.example/"));
  EXPECT_THAT(shell.calls, ElementsAre("browse HTTPS://a.example/"));
}

TEST(ShellActions, TellWhyElevationFailed) {
  NotingShell shell;
  EXPECT_EQ(error_of(relaunch_elevated(shell)), "elevation was cancelled or failed (error 1223)");
}

}  // namespace
}  // namespace ruze::desktop
