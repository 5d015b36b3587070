#include "app/updater/client/staging.h"

#include <algorithm>

#include "ruze-platform/directory.h"
#include "ruze-platform/file.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"
#include "ruze-platform/process.h"

namespace ruze::app::updater {
namespace {

using namespace std::chrono_literals;
using platform::File;

// A virus scanner, or the system itself just after a program's end, holds on to a file briefly.
constexpr auto PATIENCE = 3s;
constexpr auto RETRY_PAUSE = 50ms;

// On the disk before it is renamed, or a power cut could leave an empty program.
Result<> write_durably(const std::string& path, std::string_view content) {
  TRY(platform::create_dirs(platform::parent_path(path)));
  File file = TRY(File::open(path, File::Mode::Create));
  TRY(file.write_all(content));
  return file.sync();
}

// The paths, with slashes, of the staged files below `folder`, which is empty or ends in a slash.
Result<> list_staged(const Installation& installation, const std::string& folder,
                     std::vector<std::string>& paths) {
  for (const auto& entry : TRY(platform::list_dir(installation.staged_file(folder)))) {
    if (entry.info.is_dir()) {
      TRY(list_staged(installation, folder + entry.name + '/', paths));
    } else {
      paths.push_back(folder + entry.name);
    }
  }
  return {};
}

bool is_in_use(const Result<>& moved) {
  return !moved && (moved.error().os_code() == platform::os_code::AccessDenied ||
                    moved.error().os_code() == platform::os_code::SharingViolation);
}

// Windows will not replace the files of a running program (another instance of ours), but lets them
// be renamed. The last resort, because between the two moves there is no file of that name.
Result<> replace_running(const Installation& installation, const std::string& from,
                         const std::string& to) {
  TRY(platform::create_dirs(installation.replaced()));
  const std::string aside = platform::join_path(
      installation.replaced(),
      fmt::format("{}-{}", platform::current_file_time(), platform::file_name(to)));
  TRY(platform::rename(to, aside));
  const Result<> moved = platform::rename(from, to);
  if (!moved) (void)platform::rename(aside, to);
  return moved;
}

Result<> move_in(const Installation& installation, const std::string& from, const std::string& to,
                 const platform::Clock& clock) {
  TRY(platform::create_dirs(platform::parent_path(to)));
  Result<> moved = platform::rename(from, to);
  for (auto waited = 0ms; is_in_use(moved) && waited < PATIENCE; waited += RETRY_PAUSE) {
    clock.sleep_for(RETRY_PAUSE);
    moved = platform::rename(from, to);
  }
  if (!is_in_use(moved)) return moved;
  const auto old = platform::file_info(to);
  return old && !old->is_dir() ? replace_running(installation, from, to) : moved;
}

}  // namespace

Result<> unstage(const Installation& installation) {
  // The manifest first: it is what says that the rest is whole.
  TRY(platform::remove_tree(installation.staged_manifest()));
  return platform::remove_tree(installation.staged());
}

Result<> stage(const Installation& installation, const Package& package) {
  TRY(unstage(installation));
  for (const auto& [path, content] : package.files) {
    TRY(write_durably(installation.staged_file(path), content));
  }
  const std::string& program = installation.manifest.program;
  TRY(platform::write_file(installation.updater(), package.files.at(program)));
  TRY(platform::make_executable(installation.updater()));
  TRY(platform::make_executable(installation.staged_file(program)));
  return platform::replace_file(installation.staged_manifest(),
                                [&](File& file) { return file.write_all(package.manifest); });
}

bool is_staged(const Installation& installation) {
  return platform::exists(installation.staged_manifest());
}

Result<> swap_in(const Installation& installation, const platform::Clock& clock) {
  const auto replace = [&](const std::string& from, std::string_view path) {
    return with_context(move_in(installation, from, installation.path(path), clock),
                        "cannot replace {}", path);
  };
  std::vector<std::string> paths;
  TRY(list_staged(installation, "", paths));
  // The new program comes after everything that it may need.
  const std::string& program = installation.manifest.program;
  std::erase(paths, program);
  std::ranges::sort(paths);
  paths.push_back(program);

  for (const std::string& path : paths) TRY(replace(installation.staged_file(path), path));
  return replace(installation.staged_manifest(), MANIFEST_FILE);
}

}  // namespace ruze::app::updater
