// One letter can start half a million names. So that all workers can count them, the names are
// dealt into groups by their hash, which brings equal names together, and each group is counted
// alone.
#include <algorithm>
#include <array>
#include <memory_resource>
#include <unordered_map>

#include "ruze-core/natord.h"
#include "ruze-core/pool.h"
#include "ruze-core/search/duvoro.h"
#include "ruze-core/util.h"

namespace ruze::core::duvoro {
namespace {

constexpr size_t GROUPS = 64;
constexpr size_t SLOTS_PER_CHUNK = 4 * pool::CHUNK_SIZE;

struct Candidate {
  std::string_view folded_name;
  uint32_t count;
  EntryId representative;  // the lowest of the entries with this name
};

using Candidates = std::vector<Candidate>;
using Groups = std::array<Candidates, GROUPS>;

Groups find_names(const Index& index, pool::Chunk slots, std::string_view prefix) {
  Groups groups;
  index.live().for_each(slots.begin, slots.end, [&](EntryId id) {
    const std::string_view name = index.folded_name(id);
    if (!name.starts_with(prefix.front()) || !name.starts_with(prefix)) return;
    groups[std::hash<std::string_view>()(name) % GROUPS].push_back({name, 1, id});
  });
  return groups;
}

Candidates merge_equal_names(const std::vector<Groups>& chunks, size_t group) {
  std::pmr::monotonic_buffer_resource memory;
  std::pmr::unordered_map<std::string_view, size_t> places(&memory);
  Candidates merged;
  for (const Groups& groups : chunks) {
    for (const Candidate& found : groups[group]) {
      const auto [place, is_new] = places.try_emplace(found.folded_name, merged.size());
      if (is_new) {
        merged.push_back(found);
      } else {
        ++merged[place->second].count;
      }
    }
  }
  return merged;
}

void keep_best(Candidates& candidates, size_t max_count) {
  const size_t kept = std::min(max_count, candidates.size());
  std::ranges::partial_sort(
      candidates, candidates.begin() + kept, [](const Candidate& a, const Candidate& b) {
        return a.count != b.count ? a.count > b.count : natord::less(a.folded_name, b.folded_name);
      });
  candidates.resize(kept);
}

}  // namespace

std::vector<std::string> name_completions(const Index& index, std::string_view prefix,
                                          size_t max_count) {
  if (prefix.empty() || max_count == 0) return {};
  const std::string folded = util::fold_case(prefix);

  std::vector<Groups> chunks(pool::chunk_count(index.slot_count(), SLOTS_PER_CHUNK));
  pool::for_each_chunk(index.slot_count(), SLOTS_PER_CHUNK, [&](pool::Chunk slots) {
    chunks[slots.number] = find_names(index, slots, folded);
  });
  Groups winners;
  pool::for_each_chunk(GROUPS, 1, [&](pool::Chunk group) {
    winners[group.number] = merge_equal_names(chunks, group.number);
    keep_best(winners[group.number], max_count);
  });

  Candidates best;
  for (const Candidates& group : winners) best.insert(best.end(), group.begin(), group.end());
  keep_best(best, max_count);
  std::vector<std::string> names;
  names.reserve(best.size());
  for (const Candidate& candidate : best) names.emplace_back(index.name(candidate.representative));
  return names;
}

}  // namespace ruze::core::duvoro
