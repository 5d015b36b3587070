#include "app/paths.h"

#include <gmock/gmock.h>

#include "ruze-platform/environment.h"
#include "ruze-platform/file.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"
#include "tests/support/scoped_variable.h"

namespace ruze::app::paths {
namespace {

using test::ScopedVariable;

TEST(Paths, FoldersComeFromTheVariableTheProfileOrTheTemporaryFolder) {
  const ScopedVariable local("LOCALAPPDATA", R"(D:\Ąžuolas 😀)"), roaming("APPDATA", R"(E:\)");
  EXPECT_EQ(find_folders().data, R"(D:\Ąžuolas 😀\KRVDuvoro\data)");
  EXPECT_EQ(find_folders().settings, R"(E:\KRVDuvoro)");

  const ScopedVariable empty("DUVORO_EMPTY", ""), profile("USERPROFILE", R"(C:\Users\Ona)");
  EXPECT_EQ(env_dir("DUVORO_EMPTY", R"(AppData\Local)"), R"(C:\Users\Ona\AppData\Local)");
  const ScopedVariable no_profile("USERPROFILE", std::nullopt);
  EXPECT_EQ(env_dir("DUVORO_EMPTY", R"(AppData\Local)"), platform::temp_folder());
}

TEST(Paths, OldFilesMoveUnlessThatWouldOverwriteOrMixDatabases) {
  using Names = std::vector<std::string>;
  const struct {
    Names old_files, new_files, moved;
  } cases[] = {
      {{"log.txt", "index.bin", "other", R"(log.1.txt\inside)"}, {}, {"index.bin", "log.txt"}},
      {{"log.txt"}, {"log.txt"}, {}},
      {{"content.db", "content.db-wal"}, {}, {"content.db", "content.db-wal"}},
      {{"content.db", "content.db-wal", "content.db-shm"}, {"content.db"}, {}},
      {{"content.db-wal"}, {}, {}},
      // An earlier start was cut off after the database had moved.
      {{"content.db-wal", "content.db-shm"}, {"content.db"}, {"content.db-wal", "content.db-shm"}},
  };
  for (const auto& [old_files, new_files, moved] : cases) {
    const test::TempDir old_data;
    const std::string data = old_data / "data";
    ensure_dir(data);
    for (const auto& name : old_files) old_data.write(name, "old");
    for (const auto& name : new_files) old_data.write("data\\" + name, "new");
    EXPECT_EQ(migrate_data_files(old_data.path(), data), moved) << old_files[0];
    for (const auto& name : moved) EXPECT_EQ(old_data.read("data\\" + name), "old");
    for (const auto& name : new_files) EXPECT_EQ(old_data.read("data\\" + name), "new");
    EXPECT_THAT(migrate_data_files(old_data.path(), data), testing::IsEmpty());
  }
}

}  // namespace
}  // namespace ruze::app::paths
