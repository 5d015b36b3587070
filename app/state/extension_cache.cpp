#include "app/state/extension_cache.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "ruze-base/unicode.h"

namespace ruze::app {
namespace {

constexpr std::chrono::seconds LIFETIME(300);
constexpr size_t MAX_EXTENSIONS = 2000;
constexpr size_t MAX_EXTENSION_SIZE = 12;

std::vector<std::string> count_extensions(const core::Index& index) {
  std::unordered_map<std::string_view, uint64_t> as_stored;
  for (core::EntryId id = 0; id < index.slot_count(); ++id) {
    const std::string_view extension = index.entry_extension(id).value_or("");
    if (!extension.empty() && extension.size() <= MAX_EXTENSION_SIZE) ++as_stored[extension];
  }
  std::map<std::string, uint64_t> merged;
  for (const auto& [extension, count] : as_stored) merged[to_lower(extension)] += count;

  using Counted = std::pair<std::string, uint64_t>;
  std::vector<Counted> counted(merged.begin(), merged.end());
  std::ranges::stable_sort(counted, std::greater(), &Counted::second);
  counted.resize(std::min(counted.size(), MAX_EXTENSIONS));

  std::vector<std::string> extensions;
  extensions.reserve(counted.size());
  for (auto& [extension, count] : counted) extensions.push_back(std::move(extension));
  return extensions;
}

}  // namespace

std::vector<std::string> ExtensionCache::extensions(const core::Index& index,
                                                    const platform::Clock& clock) {
  std::shared_ptr<const Table> table = *table_.lock();
  const bool usable = table && (table->generation == index.generation() ||
                                clock.now() - table->built_at < LIFETIME);
  if (!usable) {
    table =
        std::make_shared<Table>(Table{count_extensions(index), index.generation(), clock.now()});
    *table_.lock() = table;
  }
  return table->extensions;
}

}  // namespace ruze::app
