#include "app/indexing/worker_plan.h"

#include <algorithm>

#include "app/folders.h"
#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"
#include "ruze-platform/path.h"

namespace ruze::app {
namespace {

constexpr std::chrono::minutes SHORTEST_SHARE_INTERVAL(5);

std::string settings_key(const fs::DriveInfo& drive) { return {drive.letter}; }

// The same for any order and letter case of the folders.
std::string exclusion_signature(const std::vector<std::string>& exclude, std::string_view root) {
  std::vector<std::string> folders = exclusions_under_root(exclude, root);
  for (std::string& folder : folders) folder = to_lower(folder);
  std::ranges::sort(folders);
  return join(folders, "|");
}

WorkerPlan drive_plan(const fs::DriveInfo& drive, const Settings& settings, bool elevated) {
  const DriveSource source{.letter = drive.letter,
                           .is_ntfs = ascii::equals_ignoring_case(drive.fs, "NTFS"),
                           .removable = drive.kind == fs::DriveKind::Removable};
  const std::string root = settings_key(drive) + ":\\";
  // The master file table is read whole, whatever is excluded.
  const std::string signature =
      source.is_ntfs && elevated ? "" : exclusion_signature(settings.exclude, root);
  return {root, fmt::format("drive:{}:{}:{}", source.is_ntfs, source.removable, signature), source};
}

WorkerPlan share_plan(const SmbShare& share, const Settings& settings) {
  const std::string root = with_backslash(share.path);
  const std::string signature = exclusion_signature(settings.exclude, root);
  const std::chrono::minutes interval(share.rescan_minutes);
  return {root, fmt::format("smb:{}:{}", share.rescan_minutes, signature),
          ShareSource{std::max(interval, SHORTEST_SHARE_INTERVAL)}};
}

}  // namespace

std::vector<fs::DriveInfo> list_local_drives() {
  std::vector<fs::DriveInfo> drives = fs::drives::list_drives();
  std::erase_if(drives, [](const fs::DriveInfo& drive) {
    return drive.kind != fs::DriveKind::Fixed && drive.kind != fs::DriveKind::Removable;
  });
  return drives;
}

bool add_new_drives(Settings& settings, const std::vector<fs::DriveInfo>& drives) {
  const size_t known = settings.drives.size();
  for (const fs::DriveInfo& drive : drives) {
    settings.drives.try_emplace(settings_key(drive), drive.kind == fs::DriveKind::Fixed);
  }
  return settings.drives.size() != known;
}

std::vector<WorkerPlan> wanted_workers(const Settings& settings,
                                       const std::vector<fs::DriveInfo>& drives, bool elevated) {
  std::vector<WorkerPlan> plans;
  for (const fs::DriveInfo& drive : drives) {
    const auto choice = settings.drives.find(settings_key(drive));
    if (choice != settings.drives.end() && choice->second) {
      plans.push_back(drive_plan(drive, settings, elevated));
    }
  }
  for (const SmbShare& share : settings.smb) {
    if (share.enabled && platform::is_unc_path(share.path)) {
      plans.push_back(share_plan(share, settings));
    }
  }
  return plans;
}

std::vector<std::string> exclusions_under_root(const std::vector<std::string>& exclude,
                                               std::string_view root) {
  const std::string prefix = to_lower(root);
  std::vector<std::string> folders;
  for (const std::string& folder : exclude) {
    if (folder_prefix(folder).starts_with(prefix)) folders.push_back(folder);
  }
  return folders;
}

}  // namespace ruze::app
