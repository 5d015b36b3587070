// What the process was started with. Any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ruze::platform {

// Nothing when the variable is unset or empty. On Linux, LOCALAPPDATA and APPDATA then stand for
// the XDG data and configuration folders.
std::optional<std::string> environment_variable(const std::string& name);

std::string temp_folder();

// The command line in UTF-8, the program's path first. Takes what `main` was given.
std::vector<std::string> process_arguments(int argc, char** argv);

}  // namespace ruze::platform
