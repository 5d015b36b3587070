// Which roots are to be indexed, and how: the settings and the drives present, turned into a list.
// Plain values.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/settings/settings.h"
#include "ruze-fs/drives.h"

namespace ruze::app {

struct DriveSource {
  char letter;
  bool is_ntfs;
  bool removable;
};

struct ShareSource {
  std::chrono::minutes interval;  // between two walks
};

using VolumeSource = std::variant<DriveSource, ShareSource>;

struct WorkerPlan {
  std::string root;  // ends in a backslash
  std::string key;   // changes whenever the way the root must be indexed does
  VolumeSource source;
};

// The fixed and removable drives, by letter. No others are ever indexed.
std::vector<fs::DriveInfo> list_local_drives();

// Enters the drives that the settings do not know: fixed ones on, removable ones off. Says whether
// there were any.
bool add_new_drives(Settings& settings, const std::vector<fs::DriveInfo>& drives);

// The drives that are on, then the shares that are.
std::vector<WorkerPlan> wanted_workers(const Settings& settings,
                                       const std::vector<fs::DriveInfo>& drives, bool elevated);

// The excluded folders that are `root` or lie under it.
std::vector<std::string> exclusions_under_root(const std::vector<std::string>& exclude,
                                               std::string_view root);

}  // namespace ruze::app
