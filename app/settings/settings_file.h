// settings.json on the disk.
#pragma once

#include <string>

#include "app/settings/settings.h"
#include "ruze-base/result.h"

namespace ruze::app {

// Not for two threads at once: its owner keeps it under a lock, which also orders the saves.
class SettingsFile {
 public:
  explicit SettingsFile(std::string folder);

  // The normalised settings to start with. A file that is missing, unreadable or invalid gives the
  // defaults; an invalid one is set aside as settings.json.bad.
  Settings load();

  // Replaces the file atomically. A file that `load` could not use and that still stands there is
  // set aside first, since it is the user's only copy; when that fails, so does the save.
  Result<> save(const Settings& settings);

 private:
  Settings read_or_default();
  Result<> set_aside();

  std::string folder_;
  std::string path_;
  bool holds_unread_file_ = false;
};

}  // namespace ruze::app
