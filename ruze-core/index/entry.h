// One file or folder of the index, and the numbers by which it is known. Plain values.
#pragma once

#include <cstdint>

#include "ruze-core/support/big_vector.h"

namespace ruze::core {

// An entry's slot. Slots are reused, so an id is good only for one hold of the index lock.
using EntryId = uint32_t;
using EntryIds = BigVector<EntryId>;
using VolumeId = uint16_t;

inline constexpr EntryId NO_ENTRY = 0xFFFF'FFFF;
inline constexpr VolumeId NO_VOLUME = 0xFFFF;
// The key of every volume's root; as a parent key, "directly under the root".
inline constexpr uint64_t ROOT_KEY = 5;
// In bytes. Longer names are cut.
inline constexpr size_t MAX_NAME_SIZE = 0xFFFF;

// What a scan or a change knows of a file besides its name. Times are file times, 0 when unknown.
struct EntryMeta {
  uint64_t size = 0;
  int64_t modified = 0;
  int64_t created = 0;
  uint32_t attributes = 0;
  bool is_dir = false;

  bool operator==(const EntryMeta&) const = default;
};

// Exactly one cache line. Where the folded name lies is kept apart, in `FoldedName`.
struct alignas(64) Entry {
  static constexpr uint16_t DIR = 0x0001;
  static constexpr uint16_t HIDDEN = 0x0002;  // as in `attributes`
  static constexpr uint16_t SYSTEM = 0x0004;  // as in `attributes`
  static constexpr uint16_t FREE = 0x8000;

  uint64_t size = 0;
  int64_t modified = 0;
  int64_t created = 0;
  uint64_t key = 0;  // the scanner's identity of the file within its volume
  EntryId parent = NO_ENTRY;
  EntryId first_child = NO_ENTRY;  // children are listed newest first
  EntryId next_sibling = NO_ENTRY;
  EntryId prev_sibling = NO_ENTRY;
  uint32_t name_off = 0;
  uint32_t attributes = 0;
  uint16_t name_len = 0;
  uint16_t flags = FREE;
  VolumeId volume = 0;

  bool is_dir() const { return (flags & DIR) != 0; }
  bool is_root() const { return parent == NO_ENTRY; }
  EntryMeta meta() const { return {size, modified, created, attributes, is_dir()}; }
};
static_assert(sizeof(Entry) == 64);

// Most searches read nothing else of an entry, and so a small part of the memory: packed, since
// there is one for every entry.
struct [[gnu::packed]] FoldedName {
  uint32_t folded_off = 0;
  uint16_t folded_len = 0;
};
static_assert(sizeof(FoldedName) == 6);

}  // namespace ruze::core
