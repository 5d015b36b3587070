#include "ruze-platform/environment.h"

#include <cstdlib>

namespace ruze::platform {
namespace {

std::optional<std::string> xdg_folder(const std::string& variable, const std::string& below_home) {
  if (auto folder = environment_variable(variable)) return folder;
  if (const auto home = environment_variable("HOME")) return *home + below_home;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> environment_variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value && *value) return value;
  if (name == "LOCALAPPDATA") return xdg_folder("XDG_DATA_HOME", "/.local/share");
  if (name == "APPDATA") return xdg_folder("XDG_CONFIG_HOME", "/.config");
  return std::nullopt;
}

std::string temp_folder() { return environment_variable("TMPDIR").value_or("/tmp"); }

std::vector<std::string> process_arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace ruze::platform
