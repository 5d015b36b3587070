#include "ruze-platform/file.h"

#include <gmock/gmock.h>

#include "ruze-base/file_time.h"
#include "ruze-platform/clock.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"

namespace ruze::platform {
namespace {

using test::ok;

TEST(File, WorksWithAnyLettersAndBeyond260Characters) {
  const test::TempDir temp;
  const std::string long_name(120, 'x');
  for (const std::string& folder :
       {std::string("Žąsų ėglė 😀"), fmt::format(R"({0}\{0}\{0}\ū)", long_name)}) {
    const std::string first = temp.write(folder + R"(\įrašas 📄.txt)", "labas");
    const std::string second = temp / (folder + R"(\Čia)");
    ok(ok(File::open(first, File::Mode::Append)).write_all(" rytas"));
    ok(rename(first, second));
    EXPECT_FALSE(exists(first));
    EXPECT_EQ(ok(read_file(second)), "labas rytas");
    EXPECT_EQ(ok(read_file(second, 3)), "lab");

    const FileInfo info = ok(file_info(second));
    EXPECT_EQ(info.size, 11u);
    EXPECT_NEAR(info.modified, current_file_time(), 600 * TICKS_PER_SECOND);
    EXPECT_TRUE(ok(file_info(temp / folder)).is_dir());
    ok(remove_file(second));
    ok(remove_dir(temp / folder));
  }
}

TEST(File, ErrorsCarryWindowsCodes) {
  const test::TempDir temp;
  const std::string file = temp.write("file");
  EXPECT_THAT(test::error_of(read_file(temp / "missing")), testing::EndsWith(". (os error 2)"));
  EXPECT_EQ(read_file(temp.path()).error().os_code(), os_code::AccessDenied);
  EXPECT_EQ(remove_dir(temp.path()).error().os_code(), os_code::DirNotEmpty);
  EXPECT_EQ(create_dirs(file).error().os_code(), os_code::AlreadyExists);
  EXPECT_FALSE(create_dirs(file + R"(\a\b)"));
  EXPECT_EQ(test::error_of(read_file(file + '\0' + "x")), "string contains NUL");
}

TEST(File, AFailedReplacementKeepsTheOldContent) {
  const test::TempDir temp;
  const std::string path = temp.write("data", "old");
  const auto cut_off = [](File& file) -> Result<> {
    TRY(file.write_all("half of the"));
    return fail("cut off");
  };
  EXPECT_EQ(test::error_of(replace_file(path, cut_off)), "cut off");
  EXPECT_EQ(temp.read("data"), "old");
  ok(replace_file(path, [](File& file) { return file.write_all("new"); }));
  EXPECT_EQ(temp.read("data"), "new");
  EXPECT_FALSE(temp.has("data.tmp"));
}

TEST(Path, ParentsEndAtTheRoot) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"(C:\a\b\)", R"(C:\a)"},      {R"(C:\a)", R"(C:\)"}, {R"(C:\)", ""}, {R"(\\nas\docs\)", ""},
      {R"(\\nas\d\a)", R"(\\nas\d)"}, {"/a", "/"},           {"a", ""},
  };
  for (const auto& [path, parent] : cases) EXPECT_EQ(parent_path(path), parent) << path;
}

}  // namespace
}  // namespace ruze::platform
