// The storage of the index: fixed-size entries in one list, their names in two arenas, and the
// links between them. Nothing is allocated per entry. Many readers or one writer.
#pragma once

#include <functional>
#include <iterator>
#include <string_view>
#include <vector>

#include "ruze-core/index/entry.h"
#include "ruze-core/support/big_vector.h"
#include "ruze-core/support/bit_set.h"
#include "ruze-core/support/text_buffer.h"

namespace ruze::core {

// One entry of a batch for `Slab::add_entries`.
struct NewEntry {
  uint64_t key;
  std::string_view name;
  EntryMeta meta;
};

class Slab {
 public:
  // The children of one entry, for a range-for.
  class Children {
   public:
    Children(const Slab& slab, EntryId first) : slab_(&slab), id_(first) {}
    Children begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }
    EntryId operator*() const { return id_; }
    void operator++() { id_ = slab_->entry(id_).next_sibling; }
    bool operator==(std::default_sentinel_t /*end*/) const { return id_ == NO_ENTRY; }

   private:
    const Slab* slab_;
    EntryId id_;
  };

  // Free slots included.
  size_t slot_count() const { return entries_.size(); }
  uint64_t live_entries() const { return entries_.size() - free_slots_.size(); }
  // Takes any id, NO_ENTRY too.
  bool is_live(EntryId id) const { return id < entries_.size() && live_.contains(id); }

  // These take an id below `slot_count`. Names are valid UTF-8; a free slot's are empty.
  const Entry& entry(EntryId id) const { return entries_[id]; }
  PaddedText name(EntryId id) const {
    return names_.slice(entries_[id].name_off, entries_[id].name_len);
  }
  PaddedText folded_name(EntryId id) const {
    return folded_names_.slice(folded_[id].folded_off, folded_[id].folded_len);
  }
  // Newest first.
  Children children(EntryId id) const { return {*this, entries_[id].first_child}; }

  // Announce reads of entries whose ids lie all over the slab, so that a run of them does not wait
  // for memory at each. They take any id. The bytes of a folded name are found through where it
  // lies, which is best announced a while before.
  void prefetch_entry(EntryId id) const {
    if (id < entries_.size()) __builtin_prefetch(entries_.data() + id);
  }
  void prefetch_folded_place(EntryId id) const {
    if (id < folded_.size()) __builtin_prefetch(folded_.data() + id);
  }
  // Its end, where the extension is.
  void prefetch_folded_end(EntryId id) const {
    if (id >= folded_.size()) return;
    const FoldedName& place = folded_[id];
    __builtin_prefetch(folded_names_.text().data() + place.folded_off + place.folded_len);
  }

  const BitSet& live() const { return live_; }
  const BitSet& folders() const { return folders_; }
  // The entries with the hidden or the system attribute.
  const BitSet& hidden() const { return hidden_; }

  // What both arenas hold, the bytes of names that are gone included.
  size_t name_bytes() const { return names_.size() + folded_names_.size(); }

 protected:
  void reserve_more(size_t entries, size_t name_bytes);
  // The new entry is linked nowhere. NO_ENTRY when there is no slot left.
  EntryId add_entry(VolumeId volume, uint64_t key, std::string_view name, const EntryMeta& meta);
  // Does what `add_entry` of each `entry_at(at)` below `count`, in turn, does, and gives their ids,
  // on the work pool: a scan brings hundreds of thousands. `entry_at` is called from any thread.
  EntryIds add_entries(VolumeId volume, size_t count,
                       const std::function<NewEntry(size_t)>& entry_at);
  void set_meta(EntryId id, const EntryMeta& meta);
  // Whether the name is another than before.
  bool rename_entry(EntryId id, std::string_view name);
  // Leaves the links of other entries to this one as they are.
  void free_entry(EntryId id);

  void link_child(EntryId parent, EntryId child);
  void unlink(EntryId id);

  // Drops the bytes of names that are gone, once they are many and outweigh the rest.
  void maybe_compact();

 private:
  EntryId take_slot();
  static void write_meta(Entry& entry, const EntryMeta& meta);
  // Brings the sets up to date with a new entry.
  void note_flags(EntryId id);
  void intern_name(EntryId id, std::string_view name);
  // Stores the name and tells where its folded form goes; null when the arenas are full.
  char* place_name(EntryId id, std::string_view name, size_t folded_size);
  void release_name(EntryId id);
  void compact_names();

  // Grown by `add_entries` without writing, so that the work pool touches their memory first.
  UnwrittenVector<Entry> entries_;
  UnwrittenVector<FoldedName> folded_;
  TextBuffer names_, folded_names_;
  BitSet live_, folders_, hidden_;
  std::vector<EntryId> free_slots_;  // the newest is reused first
  uint64_t dead_name_bytes_ = 0;
};

}  // namespace ruze::core
