#include "app/state/content_config.h"

#include <algorithm>

#include "app/folders.h"
#include "ruze-content/extract/doc_kind.h"
#include "ruze-core/util.h"

namespace ruze::app {

std::vector<std::string> content_roots(const Settings& settings) {
  if (!settings.content.enabled) return {};
  std::vector<std::string> roots;
  roots.reserve(settings.content.folders.size() + settings.smb.size());
  for (const std::string& folder : settings.content.folders) {
    roots.push_back(with_backslash(folder));
  }
  for (const SmbShare& share : settings.smb) {
    if (share.enabled && share.content) roots.push_back(with_backslash(share.path));
  }
  settings::dedup_paths(roots);
  return roots;
}

ContentConfig ContentConfig::from(const Settings& settings) {
  ContentConfig config;
  for (const std::string& root : content_roots(settings)) config.roots.push_back(to_lower(root));
  for (const std::string& extension : settings.content.extensions) {
    config.extensions.insert(to_lower(extension));
  }
  return config;
}

bool ContentConfig::is_under_root(std::string_view path) const {
  const std::string lowered = to_lower(path);
  return std::ranges::any_of(roots, [&](const auto& root) { return lowered.starts_with(root); });
}

bool ContentConfig::touches_root(std::string_view folder) const {
  const std::string prefix = folder_prefix(folder);
  return std::ranges::any_of(roots, [&](const auto& root) {
    return prefix.starts_with(root) || root.starts_with(prefix);
  });
}

bool ContentConfig::content_extension_allowed(std::string_view name) const {
  const std::string extension = to_lower(core::util::extension_of(name).value_or(""));
  return extensions.contains(extension) && content::office::doc_kind(extension).has_value();
}

}  // namespace ruze::app
