#include "ruze-platform/path.h"

#include "ruze-base/strings.h"

namespace ruze::platform {
namespace {
constexpr std::string_view SEPARATORS = R"(\/)";
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !SEPARATORS.contains(path.back())) {
    path += has_drive_letter(folder) || is_unc_path(folder) ? '\\' : '/';
  }
  path += name;
  return path;
}

std::string_view file_name(std::string_view path) {
  return path.substr(path.find_last_of(SEPARATORS) + 1);
}

std::string_view parent_path(std::string_view path) {
  path = strip_trailing(path, SEPARATORS);
  const size_t last = path.find_last_of(SEPARATORS);
  if (last == std::string_view::npos) return {};
  const bool is_share = is_unc_path(path) && last <= path.find_first_of(SEPARATORS, 2);
  if (is_share) return {};
  const bool parent_is_root = last == (has_drive_letter(path) ? 2 : 0);
  return path.substr(0, parent_is_root ? last + 1 : last);
}

bool may_be_short_name(std::string_view name) {
  for (size_t tilde = name.find('~'); tilde != std::string_view::npos;
       tilde = name.find('~', tilde + 1)) {
    if (tilde + 1 < name.size() && ascii::is_digit(name[tilde + 1])) return true;
  }
  return false;
}

}  // namespace ruze::platform
