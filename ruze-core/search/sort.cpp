// Every sort key becomes one number per result, so that sorting compares nothing but integers.
#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <utility>

#include "ruze-core/natord.h"
#include "ruze-core/search/duvoro.h"
#include "ruze-core/support/parallel.h"
#include "ruze-core/support/spare_blocks.h"
#include "ruze-core/util.h"

namespace ruze::core::duvoro {
namespace {

struct SortTuple {
  uint64_t key;
  uint32_t name_rank;
  EntryId entry;

  auto operator<=>(const SortTuple&) const = default;
};

using SortTuples = BigVector<SortTuple>;

// Results lie all over the slab: what a tuple needs of one is asked for this many results ahead.
constexpr size_t PREFETCH_DISTANCE = 16;
// An entry that is gone, until the last step.
constexpr uint64_t GONE = UINT64_MAX;
// Above one result in so many slots, a list by slot costs less than reads all over the slab.
constexpr size_t SLOTS_PER_RESULT_IN_SLOT_ORDER = 16;

void prefetch_rank(const NameOrder& names, EntryId id) {
  if (id < names.ranks.size()) __builtin_prefetch(names.ranks.data() + id);
}

// `key_of` is asked about live entries only; the others get the key 0. `reads_entries` tells
// whether it reads the entry itself.
template <class KeyOf>
SortTuples make_tuples(const Index& index, const EntryIds& ids, KeyOf key_of, bool reads_entries) {
  const std::shared_ptr<const NameOrder> names = index.name_order();
  return parallel::generate(ids.size(), [&](size_t at) {
    if (at + PREFETCH_DISTANCE < ids.size()) {
      const EntryId ahead = ids[at + PREFETCH_DISTANCE];
      prefetch_rank(*names, ahead);
      if (reads_entries) index.prefetch_entry(ahead);
    }
    const EntryId id = ids[at];
    return index.is_live(id) ? SortTuple{key_of(id), names->ranks[id], id}
                             : SortTuple{0, NO_RANK, id};
  });
}

// The distinct extensions of one chunk, numbered from 1 as they are met.
using ExtensionNumbers = std::unordered_map<std::string_view, uint32_t>;

// Per chunk, from each of its numbers to the place of that extension among all of them, from 1.
std::vector<std::vector<uint64_t>> places_of_extensions(
    const std::vector<ExtensionNumbers>& chunks) {
  ExtensionNumbers all;
  for (const ExtensionNumbers& numbers : chunks) all.insert(numbers.begin(), numbers.end());
  std::vector<std::string_view> sorted;
  sorted.reserve(all.size());
  for (const auto& [extension, number] : all) sorted.push_back(extension);
  parallel::sort(sorted, natord::less);

  std::vector<std::vector<uint64_t>> places(chunks.size());
  pool::for_each_chunk(chunks.size(), 1, [&](pool::Chunk chunk) {
    std::vector<uint64_t>& place = places[chunk.number];
    place.resize(chunks[chunk.number].size() + 1);
    for (const auto& [extension, number] : chunks[chunk.number]) {
      place[number] =
          1 + (std::ranges::lower_bound(sorted, extension, natord::less) - sorted.begin());
    }
  });
  return places;
}

// Numbers the extensions of the results in their own order, reading where each name lies and then
// the name itself for results all over the slab.
SortTuples by_extension_in_result_order(const Index& index, const EntryIds& ids) {
  const std::shared_ptr<const NameOrder> names = index.name_order();
  SortTuples tuples(ids.size());
  std::vector<ExtensionNumbers> chunks(pool::chunk_count(ids.size()));
  pool::for_each_chunk(ids.size(), [&](pool::Chunk chunk) {
    ExtensionNumbers numbers;
    for (size_t at = chunk.begin; at < chunk.end; ++at) {
      // Where the name lies, then the name itself.
      if (at + 2 * PREFETCH_DISTANCE < chunk.end) {
        const EntryId ahead = ids[at + 2 * PREFETCH_DISTANCE];
        index.prefetch_folded_place(ahead);
        prefetch_rank(*names, ahead);
      }
      if (at + PREFETCH_DISTANCE < chunk.end) {
        index.prefetch_folded_end(ids[at + PREFETCH_DISTANCE]);
      }
      const EntryId id = ids[at];
      if (!index.is_live(id)) {
        tuples[at] = {GONE, NO_RANK, id};
        continue;
      }
      uint64_t number = 0;
      if (!index.folders().contains(id)) {
        const auto extension = util::extension_of(index.folded_name(id)).value_or("");
        number = numbers.try_emplace(extension, numbers.size() + 1).first->second;
      }
      tuples[at] = {number, names->ranks[id], id};
    }
    chunks[chunk.number] = std::move(numbers);
  });

  const auto places = places_of_extensions(chunks);
  pool::for_each_chunk(ids.size(), [&](pool::Chunk chunk) {
    for (size_t at = chunk.begin; at < chunk.end; ++at) {
      if (tuples[at].key != GONE) tuples[at].key = places[chunk.number][tuples[at].key];
    }
  });
  return tuples;
}

// Numbers the extensions of the files among the results in slot order, in which their names lie
// one after another, into a list by slot that each result then looks up.
SortTuples by_extension_in_slot_order(const Index& index, const EntryIds& ids) {
  SortTuples tuples = make_tuples(index, ids, [](EntryId /*id*/) { return uint64_t{0}; }, false);
  const size_t slots = index.slot_count();
  BitSet files(slots);
  pool::for_each_chunk(ids.size(), [&](pool::Chunk chunk) {
    for (size_t at = chunk.begin; at < chunk.end; ++at) {
      const EntryId id = ids[at];
      if (!index.is_live(id) || index.folders().contains(id)) continue;
      std::atomic_ref(files.word(id / BitSet::WORD_BITS))
          .fetch_or(BitSet::bit_of(id), std::memory_order_relaxed);
    }
  });

  BigVector<uint32_t> numbers(slots);  // the chunk's number of a file's extension, then its place
  std::vector<ExtensionNumbers> chunks(pool::chunk_count(slots));
  pool::for_each_chunk(slots, [&](pool::Chunk chunk) {
    ExtensionNumbers found;
    files.for_each(chunk.begin, chunk.end, [&](EntryId id) {
      const auto extension = util::extension_of(index.folded_name(id)).value_or("");
      numbers[id] = found.try_emplace(extension, found.size() + 1).first->second;
    });
    chunks[chunk.number] = std::move(found);
  });
  const auto places = places_of_extensions(chunks);
  pool::for_each_chunk(slots, [&](pool::Chunk chunk) {
    files.for_each(chunk.begin, chunk.end,
                   [&](EntryId id) { numbers[id] = places[chunk.number][numbers[id]]; });
  });

  pool::for_each_chunk(ids.size(), [&](pool::Chunk chunk) {
    for (size_t at = chunk.begin; at < chunk.end; ++at) {
      if (at + PREFETCH_DISTANCE < chunk.end) {
        const EntryId ahead = ids[at + PREFETCH_DISTANCE];
        if (ahead < slots) __builtin_prefetch(numbers.data() + ahead);
      }
      const EntryId id = ids[at];
      tuples[at].key = !index.is_live(id) ? GONE : index.folders().contains(id) ? 0 : numbers[id];
    }
  });
  return tuples;
}

// Folders come first, then the files by extension, then the entries that are gone. The extensions
// are numbered in each chunk, then given their places among all. Results that are many of the
// slots are best numbered in slot order, where their names are read one after another.
SortTuples by_extension(const Index& index, const EntryIds& ids) {
  if (ids.size() * SLOTS_PER_RESULT_IN_SLOT_ORDER >= index.slot_count()) {
    return by_extension_in_slot_order(index, ids);
  }
  return by_extension_in_result_order(index, ids);
}

// Roots come first, then the contents of each folder in the order of the tree.
SortTuples by_path(const Index& index, const EntryIds& ids) {
  const std::shared_ptr<const PathRanks> ranks = index.path_order();
  return make_tuples(
      index, ids,
      [&](EntryId id) {
        const Entry& entry = index.entry(id);
        return entry.is_root() ? 0 : uint64_t{(*ranks)[entry.parent]} + 1;
      },
      true);
}

SortTuples by_size(const Index& index, const EntryIds& ids) {
  const std::shared_ptr<const Totals> totals = index.totals();
  return make_tuples(
      index, ids,
      [&](EntryId id) {
        return index.folders().contains(id) ? totals->sizes[id] : index.entry(id).size;
      },
      true);
}

SortTuples by_time(const Index& index, const EntryIds& ids, int64_t Entry::* field) {
  constexpr uint64_t SIGN = uint64_t{1} << 63;
  return make_tuples(
      index, ids, [&](EntryId id) { return static_cast<uint64_t>(index.entry(id).*field) ^ SIGN; },
      true);
}

SortTuples tuples_for(const Index& index, const EntryIds& ids, SortKey key) {
  switch (key) {
    case SortKey::Name:
      return make_tuples(index, ids, [](EntryId /*id*/) { return uint64_t{0}; }, false);
    case SortKey::Path:
      return by_path(index, ids);
    case SortKey::Ext:
      return by_extension(index, ids);
    case SortKey::Size:
      return by_size(index, ids);
    case SortKey::Modified:
      return by_time(index, ids, &Entry::modified);
    case SortKey::Created:
      return by_time(index, ids, &Entry::created);
  }
  std::unreachable();
}

}  // namespace

void sort_results(const Index& index, EntryIds& ids, SortKey key, bool descending) {
  spare_blocks::note_search(index.slot_count());
  SortTuples tuples = tuples_for(index, ids, key);
  parallel::sort(tuples);
  pool::for_each_chunk(ids.size(), [&](pool::Chunk chunk) {
    for (size_t at = chunk.begin; at < chunk.end; ++at) {
      ids[at] = tuples[descending ? ids.size() - 1 - at : at].entry;
    }
  });
}

}  // namespace ruze::core::duvoro
