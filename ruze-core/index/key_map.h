// The hash map from a file's key to its entry: one flat table of twelve-byte cells, because there
// is a key for every file. As thread-safe as a standard container.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ruze-core/index/entry.h"

namespace ruze::core {

// One step of SplitMix64.
struct KeyHasher {
  constexpr uint64_t operator()(uint64_t key) const noexcept {
    uint64_t z = key + 0x9E37'79B9'7F4A'7C15;
    z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9;
    z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EB;
    return z ^ (z >> 31);
  }
};

class KeyMap {
 public:
  size_t size() const { return size_; }
  void reserve(size_t count);

  std::optional<EntryId> find(uint64_t key) const;
  // Inserts or overwrites, and tells whether the key was there before. `id` is never NO_ENTRY.
  bool insert(uint64_t key, EntryId id);
  void erase(uint64_t key);
  // Does what inserting `key_of(at)` with the id `first_id + at`, for every `at` below
  // `count` in turn, does; on the work pool, since one thread waits for memory at every key.
  void insert_all(size_t count, EntryId first_id, const std::function<uint64_t(size_t)>& key_of);
  // Replaces every id by its element of `new_ids`, none of which may be NO_ENTRY.
  void renumber(const EntryIds& new_ids);

  // Announces a use of `key`, so that a long run of them does not wait for memory at each.
  void prefetch(uint64_t key) const { __builtin_prefetch(cells_.data() + home_of(key)); }
  // How many uses ahead that is best done.
  static constexpr size_t PREFETCH_DISTANCE = 16;

 private:
  struct [[gnu::packed]] Cell {
    uint64_t key = 0;
    EntryId id = NO_ENTRY;
  };

  // Scales the hash to the table, whose size then need not be a power of two.
  size_t home_of(uint64_t key) const {
    return (static_cast<unsigned __int128>(KeyHasher()(key)) * cells_.size()) >> 64;
  }
  size_t after(size_t at) const { return at + 1 == cells_.size() ? 0 : at + 1; }
  // The cell that holds `key`, or the empty one that would.
  size_t place_of(uint64_t key) const;

  std::vector<Cell> cells_;
  size_t size_ = 0;
};

}  // namespace ruze::core
