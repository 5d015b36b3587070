#include <algorithm>
#include <set>

#include "app/settings/settings.h"
#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"
#include "ruze-base/unicode.h"
#include "ruze-platform/path.h"

namespace ruze::app::settings {
namespace {

constexpr uint32_t MIN_RESCAN_MINUTES = 5;
constexpr uint32_t MAX_RESCAN_MINUTES = 7 * 24 * 60;
constexpr uint64_t MAX_FILE_MB = 4096;

void trim_in_place(std::string& text) { text = std::string(trim(text)); }

void normalize_folders(std::vector<std::string>& folders) {
  for (std::string& folder : folders) folder = normalize_path(folder);
  dedup_paths(folders);
}

void normalize_drives(std::map<std::string, bool>& drives) {
  std::map<std::string, bool> by_letter;
  for (const auto& [key, enabled] : drives) {
    const std::string_view first = trim(key).substr(0, 1);
    if (!first.empty() && ascii::is_letter(first[0])) by_letter[ascii::to_upper(first)] = enabled;
  }
  drives = std::move(by_letter);
}

void normalize_groups(std::vector<ScopeGroup>& groups) {
  for (ScopeGroup& group : groups) {
    trim_in_place(group.name);
    normalize_folders(group.folders);
  }
  std::erase_if(groups, [](const ScopeGroup& group) { return group.name.empty(); });
}

void normalize_shares(std::vector<SmbShare>& shares) {
  for (SmbShare& share : shares) {
    share.path = normalize_path(share.path);
    share.rescan_minutes = std::clamp(share.rescan_minutes, MIN_RESCAN_MINUTES, MAX_RESCAN_MINUTES);
  }
  std::set<std::string> seen;
  std::erase_if(shares, [&](const SmbShare& share) {
    return !platform::is_unc_path(share.path) || !seen.insert(to_lower(share.path)).second;
  });
}

void normalize_content(ContentSettings& content) {
  normalize_folders(content.folders);
  for (std::string& extension : content.extensions) {
    extension = to_lower(strip_leading(trim(extension), "."));
  }
  dedup_paths(content.extensions);
  content.max_file_mb = std::clamp<uint64_t>(content.max_file_mb, 1, MAX_FILE_MB);
}

}  // namespace

std::string normalize_path(std::string_view text) {
  const std::string path = replace_all(std::string(trim(text)), "/", "\\");
  const bool is_drive = !path.empty() && (path.substr(1) == ":" || path.substr(1) == ":\\");
  if (is_drive) return {ascii::to_upper(path[0]), ':', '\\'};
  return std::string(strip_trailing(path, "\\"));
}

void dedup_paths(std::vector<std::string>& paths) {
  std::set<std::string> seen;
  std::erase_if(paths, [&](const std::string& path) {
    return path.empty() || !seen.insert(to_lower(path)).second;
  });
}

void normalize(Settings& settings) {
  normalize_drives(settings.drives);
  normalize_folders(settings.exclude);
  normalize_groups(settings.scope_groups);
  normalize_shares(settings.smb);
  normalize_content(settings.content);
  trim_in_place(settings.hotkey);
  if (is_blank(settings.theme)) settings.theme = Settings().theme;
  std::erase_if(settings.history, is_blank);
  if (settings.history.size() > MAX_HISTORY) settings.history.resize(MAX_HISTORY);
}

}  // namespace ruze::app::settings
