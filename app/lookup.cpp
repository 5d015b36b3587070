#include "app/lookup.h"

#include "ruze-base/strings.h"
#include "ruze-base/unicode.h"

namespace ruze::app {

std::optional<core::EntryId> lookup_path_lenient(const core::Index& index, std::string_view path) {
  path = trim(path);
  if (path.empty()) return std::nullopt;
  if (const auto found = index.lookup_path(path)) return found;
  const std::string_view bare = strip_trailing(path, "\\");
  if (!bare.empty() && bare != path) return index.lookup_path(bare);
  return index.lookup_path(std::string(path) + '\\');
}

}  // namespace ruze::app
