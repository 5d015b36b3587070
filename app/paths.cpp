#include "app/paths.h"

#include "ruze-base/log.h"
#include "ruze-platform/environment.h"
#include "ruze-platform/file.h"
#include "ruze-platform/path.h"

namespace ruze::app::paths {
namespace {

using platform::join_path;

constexpr log::Target LOG{"krv_duvoro::paths"};

constexpr std::string_view APP_FOLDER = "KRVDuvoro";
constexpr std::string_view DATABASE = "content.db";
constexpr std::string_view LEGACY_DATA_FILES[] = {"index.bin",      "index.bin.bad",  DATABASE,
                                                  "content.db-wal", "content.db-shm", "log.txt",
                                                  "log.1.txt"};

bool is_file(const std::string& path) {
  const auto info = platform::file_info(path);
  return info && !info->is_dir();
}

// A write-ahead log beside a database that it was not written for corrupts that database. So the
// companions move only after their own database has, in this start or in one that was cut off.
bool database_has_moved(std::string_view old_data, std::string_view data) {
  return !platform::exists(join_path(old_data, DATABASE)) && is_file(join_path(data, DATABASE));
}

}  // namespace

std::string env_dir(const std::string& variable, std::string_view fallback) {
  if (auto folder = platform::environment_variable(variable)) return *folder;
  if (auto profile = platform::environment_variable("USERPROFILE")) {
    return join_path(*profile, fallback);
  }
  return platform::temp_folder();
}

Folders find_folders() {
  const std::string local = join_path(env_dir("LOCALAPPDATA", R"(AppData\Local)"), APP_FOLDER);
  return {.data = join_path(local, "data"),
          .settings = join_path(env_dir("APPDATA", R"(AppData\Roaming)"), APP_FOLDER),
          .old_data = local};
}

void ensure_dir(std::string_view folder) {
  const Result<> created = platform::create_dirs(folder);
  if (!created) LOG.warn("cannot create {}: {}", folder, created.error());
}

std::vector<std::string> migrate_data_files(std::string_view old_data, std::string_view data) {
  std::vector<std::string> moved;
  for (const std::string_view name : LEGACY_DATA_FILES) {
    const bool is_companion = name != DATABASE && name.starts_with(DATABASE);
    if (is_companion && !database_has_moved(old_data, data)) continue;
    const std::string source = join_path(old_data, name), target = join_path(data, name);
    if (is_file(source) && !platform::exists(target) && platform::rename(source, target)) {
      moved.emplace_back(name);
    }
  }
  return moved;
}

}  // namespace ruze::app::paths
