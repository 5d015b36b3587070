#include "ruze-core/index/key_map.h"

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

void KeyMap::renumber(const EntryIds& new_ids) {
  pool::for_each_chunk(cells_.size(), [&](pool::Chunk chunk) {
    for (size_t at = chunk.begin; at < chunk.end; ++at) {
      if (cells_[at].id != NO_ENTRY) cells_[at].id = new_ids[cells_[at].id];
    }
  });
}

}  // namespace ruze::core
