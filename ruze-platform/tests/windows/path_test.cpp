#include <gmock/gmock.h>

#include "ruze-platform/path.h"

namespace ruze::platform {
namespace {

TEST(WindowsPath, TheExtendedFormGoesBackToTheOneUsersSee) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"(\\?\C:\Programos\krv.exe)", R"(C:\Programos\krv.exe)"},
      {R"(\\?\UNC\nas\docs\krv.exe)", R"(\\nas\docs\krv.exe)"},
      {R"(\\nas\docs\krv.exe)", R"(\\nas\docs\krv.exe)"},
      {R"(D:\a)", R"(D:\a)"},
  };
  for (const auto& [native, shown] : cases) EXPECT_EQ(program_path(native), shown) << native;
}

}  // namespace
}  // namespace ruze::platform
