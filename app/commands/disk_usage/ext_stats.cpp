#include "app/commands/disk_usage/ext_stats.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

#include "app/commands/entries.h"
#include "ruze-base/unicode.h"

namespace ruze::app {
namespace {

constexpr size_t MAX_TYPES = 40;

void add(ExtStat& sum, const ExtStat& part) {
  sum.size += part.size;
  sum.count += part.count;
}

std::vector<ExtStat> sum_by_extension(const core::Index& index, core::EntryId top) {
  // By the stored spelling first, which costs a file no copy of its extension.
  std::unordered_map<std::string_view, ExtStat> as_stored;
  for_each_file(index, top, [&](core::EntryId file) {
    add(as_stored[index.entry_extension(file).value_or("")],
        {.size = index.entry(file).size, .count = 1});
  });
  std::map<std::string, ExtStat> merged;
  for (const auto& [extension, sum] : as_stored) add(merged[to_lower(extension)], sum);

  std::vector<ExtStat> stats;
  stats.reserve(merged.size());
  for (const auto& [extension, sum] : merged) stats.push_back({extension, sum.size, sum.count});
  return stats;
}

}  // namespace

void write_json(json::Writer& out, const ExtStat& stat) {
  out.begin_object().member("ext", stat.ext).member("size", stat.size);
  out.member("count", stat.count).end_object();
}

Result<std::vector<ExtStat>> ext_stats(const core::Index& index, core::EntryId id) {
  TRY(require_live(index, id));
  std::vector<ExtStat> stats = sum_by_extension(index, id);
  std::ranges::sort(stats, [](const ExtStat& a, const ExtStat& b) {
    return std::tie(b.size, b.count, a.ext) < std::tie(a.size, a.count, b.ext);
  });
  if (stats.size() > MAX_TYPES) {
    ExtStat other{"other"};
    for (; stats.size() > MAX_TYPES; stats.pop_back()) add(other, stats.back());
    stats.push_back(std::move(other));
  }
  return stats;
}

}  // namespace ruze::app
