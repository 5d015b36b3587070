#include <gmock/gmock.h>

#include "app/settings/settings_file.h"
#include "ruze-platform/file.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"

namespace ruze::app {
namespace {

using test::ok;
using testing::ElementsAre;

TEST(Settings, NormalisationCleansEveryField) {
  Settings given{
      .drives = {{"C:", true}, {"c", false}, {R"(D:\)", false}, {" e ", true}, {"1", 1}, {"", 1}},
      .exclude = {"c:/Temp/", R"(C:\temp)", "", "  ", "d:", R"(D:\Ąžuolas)", R"(d:\ąŽuolas\)"},
      .scope_groups = {{"  Work  ", {"e:/", "E:"}}, {" ", {R"(C:\)"}}},
      .smb = {{"//nas/a/", false, 0}, {R"(\\NAS\a)"}, {R"(C:\a)"}, {R"(\\nas\b)", true, 20000}},
      .content = {.folders = {"C:/a/"},
                  .extensions = {" .PDF", "pdf", "..tar.gz", ".", "Docx "},
                  .max_file_mb = 5000},
      .hotkey = " Ctrl+K\u00A0",
      .theme = " ",
      .history = std::vector<std::string>(60, " q ")};
  given.history[0] = "\t";
  const Settings expected{.drives = {{"C", false}, {"D", false}, {"E", true}},
                          .exclude = {R"(c:\Temp)", R"(D:\)", R"(D:\Ąžuolas)"},
                          .scope_groups = {{"Work", {R"(E:\)"}}},
                          .smb = {{R"(\\nas\a)", false, 5}, {R"(\\nas\b)", true, 10080}},
                          .content = {.folders = {R"(C:\a)"},
                                      .extensions = {"pdf", "tar.gz", "docx"},
                                      .max_file_mb = 4096},
                          .hotkey = "Ctrl+K",
                          .history = std::vector<std::string>(50, " q ")};
  settings::normalize(given);
  EXPECT_EQ(given, expected);
}

class SettingsFileTest : public testing::Test {
 protected:
  const test::TempDir temp;
  const test::LogCapture log;
};

TEST_F(SettingsFileTest, AMissingFileIsQuietAndASaveCreatesItsFolder) {
  const std::string folder = temp / R"(Vartotojas Žygis 😀\KRVDuvoro)";
  SettingsFile file(folder);
  EXPECT_EQ(file.load(), Settings());
  EXPECT_FALSE(platform::exists(folder));
  ok(file.save({.exclude = {"c:/šiukšlės/"}}));
  EXPECT_THAT(SettingsFile(folder).load().exclude, ElementsAre(R"(c:\šiukšlės)"));
  EXPECT_THAT(log.lines(), testing::IsEmpty());
}

TEST_F(SettingsFileTest, AnInvalidFileIsSetAsideAndTheDefaultsServe) {
  constexpr std::string_view INVALID = "{\n  \"theme\": \"dark\",\n}";
  temp.write("settings.json.bad", "from an earlier start");
  const std::string path = temp.write("settings.json", INVALID);
  SettingsFile file(temp.path());
  EXPECT_EQ(file.load(), Settings());
  EXPECT_THAT(log.lines(), ElementsAre("ERROR [krv_duvoro::settings] settings file " + path +
                                       " is invalid (trailing comma at line 3 column 1); using "
                                       "defaults"));
  EXPECT_FALSE(temp.has("settings.json"));
  ok(file.save({}));
  EXPECT_EQ(temp.read("settings.json.bad"), INVALID);
}

TEST_F(SettingsFileTest, AFileThatCouldNotBeReadIsNeverOverwritten) {
  // A folder cannot be read even by an administrator. It then gives way to the user's real file.
  ok(platform::create_dir(temp / "settings.json"));
  SettingsFile file(temp.path());
  EXPECT_EQ(file.load(), Settings());
  EXPECT_TRUE(log.contains("cannot read " + temp / "settings.json"));
  ok(platform::remove_dir(temp / "settings.json"));
  temp.write("settings.json", "precious");

  ok(platform::create_dir(temp / "settings.json.bad"));
  EXPECT_FALSE(file.save({}));
  EXPECT_EQ(temp.read("settings.json"), "precious");

  ok(platform::remove_dir(temp / "settings.json.bad"));
  ok(file.save({}));
  ok(file.save({.theme = "dark"}));
  EXPECT_EQ(temp.read("settings.json.bad"), "precious");
  EXPECT_EQ(SettingsFile(temp.path()).load().theme, "dark");
}

}  // namespace
}  // namespace ruze::app
