// Where the program keeps its files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ruze::app::paths {

struct Folders {
  std::string data;      // the index, the content database and the log
  std::string settings;  // settings.json alone
  std::string old_data;  // where earlier versions kept the data files
};

// From the environment. Nothing is created.
Folders find_folders();

// The folder that `variable` names, else `fallback` in the user's profile, else the temporary one.
std::string env_dir(const std::string& variable, std::string_view fallback);

// Creates the folder with all missing parents. A failure is only logged.
void ensure_dir(std::string_view folder);

// Moves the data files of the older layout that have no counterpart in `data` yet, and returns
// their names. Run at start-up, before any of them is opened.
std::vector<std::string> migrate_data_files(std::string_view old_data, std::string_view data);

}  // namespace ruze::app::paths
