// One letter can start half a million names. So that all workers can count them, the names are
// dealt into groups by their hash, which brings equal names together, and each group is counted
// alone. All groups share a few long lists, each group one run of them, with room found by counting
// the matches first: thousands of small tables, one per chunk and group, would have their pages
// fault afresh at every key that the user types, while long lists come from the blocks that
// searches keep.
#include <algorithm>
#include <array>
#include <bit>
#include <functional>

#include "ruze-core/natord.h"
#include "ruze-core/pool.h"
#include "ruze-core/search/duvoro.h"
#include "ruze-core/support/spare_blocks.h"
#include "ruze-core/util.h"

namespace ruze::core::duvoro {
namespace {

constexpr size_t GROUPS = 64;
constexpr size_t SLOTS_PER_CHUNK = 4 * pool::CHUNK_SIZE;

// Per chunk of slots, how many of its matches fall into each group; then where the next of them
// goes in the lists.
using GroupPlaces = std::array<size_t, GROUPS>;

// A distinct name of one group: its first match, which has the lowest entry of that name.
struct Candidate {
  uint32_t first;  // a position in the lists of matches
  uint32_t count;
};

class Completions {
 public:
  Completions(const Index& index, std::string_view folded_prefix)
      : index_(index), prefix_(folded_prefix) {}

  std::vector<std::string> best(size_t max_count) {
    const size_t chunks = pool::chunk_count(index_.slot_count(), SLOTS_PER_CHUNK);
    std::vector<GroupPlaces> places(chunks);
    pool::for_each_chunk(index_.slot_count(), SLOTS_PER_CHUNK, [&](pool::Chunk slots) {
      places[slots.number].fill(0);
      for_each_match(slots,
                     [&](EntryId /*id*/, uint32_t hash) { ++places[slots.number][hash % GROUPS]; });
    });
    const size_t matches = place_groups(places);
    entries_.resize(matches);
    hashes_.resize(matches);
    candidates_.resize(matches);
    pool::for_each_chunk(index_.slot_count(), SLOTS_PER_CHUNK, [&](pool::Chunk slots) {
      GroupPlaces& next = places[slots.number];
      for_each_match(slots, [&](EntryId id, uint32_t hash) {
        const size_t at = next[hash % GROUPS]++;
        entries_[at] = id;
        hashes_[at] = hash;
      });
    });

    std::array<std::vector<Candidate>, GROUPS> winners;
    pool::for_each_chunk(GROUPS, 1, [&](pool::Chunk group) {
      const size_t distinct = count_group(group.number);
      const auto first = candidates_.begin() + group_starts_[group.number];
      keep_best(first, first + distinct, max_count);
      winners[group.number].assign(first, first + std::min(distinct, max_count));
    });

    std::vector<Candidate> best;
    for (const auto& group : winners) best.insert(best.end(), group.begin(), group.end());
    keep_best(best.begin(), best.end(), max_count);
    best.resize(std::min(best.size(), max_count));
    std::vector<std::string> names;
    names.reserve(best.size());
    for (const Candidate& candidate : best)
      names.emplace_back(index_.name(entries_[candidate.first]));
    return names;
  }

 private:
  // Calls `visit` with each live slot of the chunk whose folded name starts with the prefix, in
  // slot order, and the hash of that name.
  template <class Visit>
  void for_each_match(pool::Chunk slots, Visit visit) const {
    index_.live().for_each(slots.begin, slots.end, [&](EntryId id) {
      const std::string_view name = index_.folded_name(id);
      if (!name.starts_with(prefix_.front()) || !name.starts_with(prefix_)) return;
      visit(id, static_cast<uint32_t>(std::hash<std::string_view>()(name)));
    });
  }

  // Turns each chunk's counts into the positions of its first match in each group: the groups one
  // after the other, and within a group the chunks in order, so that its matches lie in slot order.
  // Also finds the room of each group's table. Gives the number of matches.
  size_t place_groups(std::vector<GroupPlaces>& places) {
    size_t at = 0, table_at = 0;
    for (size_t group = 0; group < GROUPS; ++group) {
      group_starts_[group] = at;
      for (GroupPlaces& chunk : places) at += std::exchange(chunk[group], at);
      table_starts_[group] = table_at;
      const size_t size = at - group_starts_[group];
      table_at += size == 0 ? 0 : std::bit_ceil(size + size / 2);
    }
    group_starts_[GROUPS] = at;
    table_starts_[GROUPS] = table_at;
    tables_.resize(table_at);
    return at;
  }

  // Merges the group's matches of equal names into candidates at the front of the group's run, in
  // the order in which their names were first met. Gives their number.
  size_t count_group(size_t group) {
    const size_t begin = group_starts_[group], end = group_starts_[group + 1];
    if (begin == end) return 0;
    const auto table = tables_.begin() + table_starts_[group];
    const size_t mask = table_starts_[group + 1] - table_starts_[group] - 1;
    std::fill(table, table + mask + 1, 0);
    size_t distinct = 0;
    for (size_t at = begin; at < end; ++at) {
      const std::string_view name = index_.folded_name(entries_[at]);
      // The low bits chose the group.
      for (size_t slot = hashes_[at] / GROUPS;; ++slot) {
        uint32_t& known = table[slot & mask];
        if (known == 0) {
          candidates_[begin + distinct] = {static_cast<uint32_t>(at), 1};
          known = static_cast<uint32_t>(++distinct);
          break;
        }
        Candidate& candidate = candidates_[begin + known - 1];
        if (hashes_[candidate.first] == hashes_[at] &&
            index_.folded_name(entries_[candidate.first]) == name) {
          if (candidate.count != UINT32_MAX) ++candidate.count;
          break;
        }
      }
    }
    return distinct;
  }

  // The most frequent first, and names as frequent in natural order.
  template <class Iterator>
  void keep_best(Iterator begin, Iterator end, size_t max_count) const {
    const auto kept = begin + std::min<size_t>(max_count, end - begin);
    std::partial_sort(begin, kept, end, [&](const Candidate& a, const Candidate& b) {
      if (a.count != b.count) return a.count > b.count;
      return natord::less(index_.folded_name(entries_[a.first]),
                          index_.folded_name(entries_[b.first]));
    });
  }

  const Index& index_;
  std::string_view prefix_;
  std::array<size_t, GROUPS + 1> group_starts_{};
  std::array<size_t, GROUPS + 1> table_starts_{};
  // Per match, in groups.
  BigVector<EntryId> entries_;
  BigVector<uint32_t> hashes_;
  BigVector<Candidate> candidates_;  // per group, at the front of its run
  // Per group, an open-addressed table of its candidates by hash: one more than their place.
  BigVector<uint32_t> tables_;
};

}  // namespace

std::vector<std::string> name_completions(const Index& index, std::string_view prefix,
                                          size_t max_count) {
  if (prefix.empty() || max_count == 0) return {};
  spare_blocks::note_search(index.slot_count());
  const std::string folded = util::fold_case(prefix);
  return Completions(index, folded).best(max_count);
}

}  // namespace ruze::core::duvoro
