#include "ruze-desktop/shell.h"

#include <algorithm>
#include <ranges>

#include "ruze-base/ascii.h"
#include "ruze-desktop/log.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"
#include "ruze-platform/process.h"

namespace ruze::desktop {
namespace {

// A slip of the hand with a thousand rows selected must not bury the desktop in windows.
constexpr size_t MAX_OPENED_PATHS = 16;
constexpr size_t MAX_REVEALED_FOLDERS = 16;
constexpr size_t MAX_PROPERTIES_DIALOGS = 8;

bool has_nul(std::string_view text) { return text.contains('\0'); }

Result<> opened(std::string_view target, const Result<>& outcome) {
  if (outcome) return {};
  return fail("cannot open {} (error {})", target, outcome.error().os_code());
}

Result<> shell_open(Shell& shell, std::string_view path) {
  if (has_nul(path)) return platform::fail_on_nul();
  return opened(path, shell.open_path(path));
}

struct FolderGroup {
  std::string_view folder;
  Paths items;
};

void add_to_group(std::vector<FolderGroup>& groups, std::string_view folder, std::string item) {
  const auto group = std::ranges::find_if(groups, [&](const FolderGroup& candidate) {
    return ascii::equals_ignoring_case(candidate.folder, folder);
  });
  if (group != groups.end()) {
    group->items.push_back(std::move(item));
  } else if (groups.size() < MAX_REVEALED_FOLDERS) {
    groups.push_back({folder, {std::move(item)}});
  }
}

Result<> reveal_group(Shell& shell, const FolderGroup& group) {
  Paths items = group.items;
  std::erase_if(items, has_nul);
  if (!items.empty() && shell.select_in_folder(group.folder, items)) return {};
  if (has_nul(group.items.front())) return platform::fail_on_nul();
  shell.start_file_manager(group.items.front());
  return {};
}

}  // namespace

Result<> open_paths(Shell& shell, const Paths& paths) {
  for (const std::string& path : paths | std::views::take(MAX_OPENED_PATHS)) {
    TRY(shell_open(shell, path));
  }
  return {};
}

Result<> reveal_in_explorer(Shell& shell, const Paths& paths) {
  std::vector<FolderGroup> groups;
  for (const std::string& path : paths) {
    if (const std::string_view folder = platform::parent_path(path); folder.empty()) {
      TRY(shell_open(shell, path));
    } else {
      add_to_group(groups, folder, path);
    }
  }
  for (const FolderGroup& group : groups) TRY(reveal_group(shell, group));
  return {};
}

Result<> show_properties(Shell& shell, const Paths& paths) {
  for (const std::string& path : paths | std::views::take(MAX_PROPERTIES_DIALOGS)) {
    if (has_nul(path)) return platform::fail_on_nul();
    if (!shell.open_properties_dialog(path)) LOG.warn("SHObjectProperties failed for {}", path);
  }
  return {};
}

std::optional<std::string> browse_for_folder(Shell& shell) {
  return shell.choose_folder("Choose a folder");
}

Result<> check_web_address(std::string_view url) {
  if (has_nul(url)) return platform::fail_on_nul();
  // The shell would just as well run a program that the text names.
  const bool is_web_address = ascii::starts_with_ignoring_case(url, "https://") ||
                              ascii::starts_with_ignoring_case(url, "http://");
  if (!is_web_address) return fail("not a web address: {}", url);
  return {};
}

Result<> open_url(Shell& shell, std::string_view url) {
  TRY(check_web_address(url));
  return opened(url, shell.open_address(url));
}

Result<> relaunch_elevated(Shell& shell) {
  const std::string program = TRY(with_context(platform::current_executable(), "current_exe"));
  const Result<> started = shell.start_elevated(program, RESTARTED_OPTION);
  if (started) return {};
  return fail("elevation was cancelled or failed (error {})", started.error().os_code());
}

}  // namespace ruze::desktop
