#include "ruze-core/index/key_map.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>

#include "ruze-core/pool.h"

namespace ruze::core {

// Linear probing. A new table is two thirds full, and is replaced when it is four fifths full.

void KeyMap::reserve(size_t count) {
  if (count * 5 < cells_.size() * 4) return;
  const std::vector<Cell> old = std::exchange(cells_, std::vector<Cell>(count + count / 2 + 8));
  for (const Cell& cell : old) {
    if (cell.id != NO_ENTRY) cells_[place_of(cell.key)] = cell;
  }
}

size_t KeyMap::place_of(uint64_t key) const {
  size_t at = home_of(key);
  while (cells_[at].id != NO_ENTRY && cells_[at].key != key) at = after(at);
  return at;
}

std::optional<EntryId> KeyMap::find(uint64_t key) const {
  if (size_ == 0) return std::nullopt;
  const EntryId id = cells_[place_of(key)].id;
  return id == NO_ENTRY ? std::nullopt : std::optional(id);
}

bool KeyMap::insert(uint64_t key, EntryId id) {
  reserve(size_ + 1);
  Cell& cell = cells_[place_of(key)];
  const bool present = cell.id != NO_ENTRY;
  cell = {key, id};
  size_ += present ? 0 : 1;
  return present;
}

void KeyMap::erase(uint64_t key) {
  if (size_ == 0) return;
  size_t hole = place_of(key);
  if (cells_[hole].id == NO_ENTRY) return;
  // Later cells move back into the hole instead of leaving a marker, of which a volume that
  // changes for weeks would collect millions.
  for (size_t at = after(hole); cells_[at].id != NO_ENTRY; at = after(at)) {
    const size_t home = home_of(cells_[at].key);
    const bool stays = hole < at ? hole < home && home <= at : hole < home || home <= at;
    if (!stays) cells_[std::exchange(hole, at)] = cells_[at];
  }
  cells_[hole] = {};
  --size_;
}

// The table is cut into stretches of cells, and each worker places the keys whose home lies in
// one stretch. A key that would be placed past its stretch's end waits; those are placed one by
// one afterwards, which keeps every cell between a key's home and its place filled.
void KeyMap::insert_all(size_t count, EntryId first_id,
                        const std::function<uint64_t(size_t)>& key_of) {
  if (count == 0) return;
  reserve(size_ + count);
  // Small enough for a processor's cache, and enough of them to share out, but not so many that
  // the table of where each chunk's keys go outgrows the keys.
  const int stretch_bits = std::max(12, static_cast<int>(std::bit_width(cells_.size())) - 8);
  const size_t stretch_count = (cells_.size() >> stretch_bits) + 1;
  const size_t chunk_count = pool::chunk_count(count);
  const auto stretch_of = [&](size_t at) { return home_of(key_of(at)) >> stretch_bits; };

  // Where each chunk's keys of each stretch go in `sorted`: by stretch, then in input order.
  std::vector<uint32_t> starts(stretch_count * chunk_count + 1, 0);
  pool::for_each_chunk(count, [&](pool::Chunk chunk) {
    for (size_t at = chunk.begin; at < chunk.end; ++at) {
      ++starts[stretch_of(at) * chunk_count + chunk.number + 1];
    }
  });
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  EntryIds sorted(count);
  pool::for_each_chunk(count, [&](pool::Chunk chunk) {
    std::vector<uint32_t> next(stretch_count);
    for (size_t stretch = 0; stretch < stretch_count; ++stretch) {
      next[stretch] = starts[stretch * chunk_count + chunk.number];
    }
    for (size_t at = chunk.begin; at < chunk.end; ++at) {
      sorted[next[stretch_of(at)]++] = static_cast<uint32_t>(at);
    }
  });

  std::vector<EntryIds> waiting(stretch_count);
  std::vector<size_t> added(stretch_count, 0);
  pool::for_each_chunk(stretch_count, 1, [&](pool::Chunk chunk) {
    const size_t end = std::min(cells_.size(), (chunk.begin + 1) << stretch_bits);
    const uint32_t* first = sorted.data() + starts[chunk.begin * chunk_count];
    const uint32_t* last = sorted.data() + starts[chunk.end * chunk_count];
    for (const uint32_t* position = first; position < last; ++position) {
      if (position + PREFETCH_DISTANCE < last) prefetch(key_of(position[PREFETCH_DISTANCE]));
      const uint64_t key = key_of(*position);
      size_t at = home_of(key);
      while (at < end && cells_[at].id != NO_ENTRY && cells_[at].key != key) ++at;
      if (at == end) {
        waiting[chunk.begin].push_back(*position);
        continue;
      }
      added[chunk.begin] += cells_[at].id == NO_ENTRY ? 1 : 0;
      cells_[at] = {key, static_cast<EntryId>(first_id + *position)};
    }
  });
  for (const size_t one : added) size_ += one;
  for (const EntryIds& late : waiting) {
    for (const uint32_t at : late) insert(key_of(at), static_cast<EntryId>(first_id + at));
  }
}

void KeyMap::renumber(const EntryIds& new_ids) {
  pool::for_each_chunk(cells_.size(), [&](pool::Chunk chunk) {
    for (size_t at = chunk.begin; at < chunk.end; ++at) {
      if (cells_[at].id != NO_ENTRY) cells_[at].id = new_ids[cells_[at].id];
    }
  });
}

}  // namespace ruze::core
