// One indexed root: a drive, a folder or a share. Part of the index, and guarded with it.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ruze-core/index/entry.h"
#include "ruze-core/index/key_map.h"

namespace ruze::core {

// How a volume is read. The numbers are those of index.bin.
enum class VolumeKind : uint8_t { Ntfs = 0, Walk = 1, Smb = 2 };

// "ntfs", "walk" or "smb".
std::string_view kind_name(VolumeKind kind);

// The keys of entries that were reported before their folder, and lie under the root until it is.
class WaitingRecords {
 public:
  size_t size() const { return waiting_for_.size(); }
  // The key of the parent that `child` waits for.
  std::optional<uint64_t> parent_of(uint64_t child) const;

  void add_waiting(uint64_t child, uint64_t parent);
  void forget_waiting(uint64_t child);
  // The keys that wait for `parent`, which then wait no more.
  std::vector<uint64_t> take_waiting(uint64_t parent);

 private:
  // Parent to children. Forgotten keys stay in these lists until they outnumber the others.
  std::unordered_map<uint64_t, std::vector<uint64_t>, KeyHasher> waiting_;
  std::unordered_map<uint64_t, uint64_t, KeyHasher> waiting_for_;
  size_t waiting_count_ = 0;  // the keys in all lists
};

struct Volume {
  Volume(std::string root_path, VolumeKind volume_kind);

  // Keeps `next_key` above `key`, as far as numbers go.
  void note_key(uint64_t key) { next_key = std::max(next_key, key == UINT64_MAX ? key : key + 1); }

  std::string root;  // ends in a backslash
  std::string folded_root;
  std::optional<std::string> state;  // the volume worker's own; saved with the index
  KeyMap keys;
  WaitingRecords waiting;
  uint64_t entry_count = 0;          // the root included
  uint64_t next_key = ROOT_KEY + 1;  // for entries added by path
  EntryId root_entry = NO_ENTRY;
  VolumeKind kind;
};

struct VolumeInfo {
  std::string root;
  uint64_t entry_count;
  EntryId root_entry;
  VolumeId id;
  VolumeKind kind;
};

}  // namespace ruze::core
