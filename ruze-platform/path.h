// Paths. Inside the program they are Windows paths in UTF-8, on both systems. A path that starts
// with neither a drive letter nor two backslashes is the system's own and is left alone. Any
// thread.
#pragma once

#include <string>
#include <string_view>

#include "ruze-base/ascii.h"
#include "ruze-base/result.h"

namespace ruze::platform {

constexpr bool has_drive_letter(std::string_view path) {
  return path.size() >= 2 && ascii::is_letter(path[0]) && path[1] == ':';
}
constexpr bool is_unc_path(std::string_view path) { return path.starts_with(R"(\\)"); }

// `folder` and `name` with one separator between them, of the kind that `folder` uses.
std::string join_path(std::string_view folder, std::string_view name);
// What stands after the last separator.
std::string_view file_name(std::string_view path);
// The folder that holds `path`; empty for a root or a bare name.
std::string_view parent_path(std::string_view path);

// Whether `name` has the look of a short 8.3 name, which Windows makes as a `~` and a number.
bool may_be_short_name(std::string_view name);

// The path as this system's libraries and other programs need it, and the way back.
Result<std::string> native_path(std::string_view path);
std::string program_path(std::string_view native);

}  // namespace ruze::platform
