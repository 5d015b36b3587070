/*
 * Keeps entries in numbered slots and their names, stored and folded, in two arenas that grow only
 * at the end. Adding takes a slot, places both names, writes the metadata and marks the slot in
 * the sets; add_entries does this for many at once on the work pool. Renaming and freeing leave
 * dead bytes behind, which compact_names drops by copying the live names. The tree links are
 * separate: link_child and unlink maintain them, and adding an entry does not place it in the
 * tree.
 */
#include "ruze-core/index/slab.h"

#include <algorithm>
#include <utility>

#include "ruze-base/ascii.h"
#include "ruze-base/utf.h"
#include "ruze-core/index/index_log.h"
#include "ruze-core/support/parallel.h"
#include "ruze-core/support/spare_blocks.h"
#include "ruze-core/util.h"

namespace ruze::core {
namespace {

constexpr size_t MAX_SLOTS = 0xFFFF'FFFE;
constexpr size_t MAX_ARENA_SIZE = 0xFFFF'FFFF;
constexpr uint64_t DEAD_BYTES_WORTH_COMPACTING = uint64_t{64} << 20;
// Copied from attributes to flags by mask, so these bits must have the same place in both.
constexpr uint16_t CONCEALED = Entry::HIDDEN | Entry::SYSTEM;

bool is_all_ascii(std::string_view text) {
  char bits = 0;
  for (const char byte : text) bits |= byte;
  return ascii::is_ascii(bits);
}

// How a name that is not all ASCII is stored: made valid UTF-8, since a name that is not would make
// index.bin unreadable, and cut, like its folded form, to the longest name.
struct StoredName {
  std::string name;
  std::string folded;
};

StoredName stored_name(std::string_view name) {
  std::string valid = utf8_lossy(name);
  valid.resize(truncate_utf8(valid, MAX_NAME_SIZE).size());
  std::string folded = util::fold_case(valid);
  // Folding can lengthen the text, so it is cut again.
  folded.resize(truncate_utf8(folded, MAX_NAME_SIZE).size());
  return {std::move(valid), std::move(folded)};
}

// Stores `name` at `name_place` and its folded form at `folded_place`, whose sizes were taken
// from `stored_name` or, for ASCII, from the name cut to the longest.
void copy_name(std::string_view name, char* name_place, char* folded_place) {
  if (is_all_ascii(name)) {
    name = name.substr(0, MAX_NAME_SIZE);
    std::ranges::copy(name, name_place);
    std::ranges::transform(name, folded_place, [](char c) { return ascii::to_lower(c); });
  } else {
    const StoredName stored = stored_name(name);
    std::ranges::copy(stored.name, name_place);
    std::ranges::copy(stored.folded, folded_place);
  }
}

struct NameSizes {
  uint32_t name;
  uint32_t folded;
};

// Must agree with copy_name to the byte, since add_entries lays out the arenas from these sizes
// before it copies a name.
NameSizes name_sizes(std::string_view name) {
  if (is_all_ascii(name)) {
    const auto size = static_cast<uint32_t>(std::min(name.size(), MAX_NAME_SIZE));
    return {size, size};
  }
  const StoredName stored = stored_name(name);
  return {static_cast<uint32_t>(stored.name.size()), static_cast<uint32_t>(stored.folded.size())};
}

}  // namespace

void Slab::reserve_more(size_t entries, size_t name_bytes) {
  // Only slots that the free list cannot supply need room: 1,000 slots, 10 of them free, and 50
  // more entries make 1,040.
  const size_t needed = entries_.size() + entries - std::min(entries, free_slots_.size());
  if (needed > entries_.capacity()) {
    // Room to spare, or the first new file after a scan would have all entries copied; but far
    // from the doubling that the vector would choose.
    const size_t capacity = needed + needed / 8 + BitSet::WORD_BITS;
    entries_.reserve(capacity);
    folded_.reserve(capacity);
  }
  names_.reserve_more(name_bytes);
  folded_names_.reserve_more(name_bytes);
}

EntryId Slab::take_slot() {
  if (!free_slots_.empty()) {
    const EntryId id = free_slots_.back();
    free_slots_.pop_back();
    return id;
  }
  if (entries_.size() >= MAX_SLOTS) {
    INDEX_LOG.error("index is full ({} slots)", entries_.size());
    return NO_ENTRY;
  }
  reserve_more(1, 0);
  for (BitSet* set : {&live_, &folders_, &hidden_}) set->resize(entries_.size() + 1);
  folded_.push_back({});
  entries_.push_back({});
  return static_cast<EntryId>(entries_.size() - 1);
}

EntryId Slab::add_entry(VolumeId volume, uint64_t key, std::string_view name,
                        const EntryMeta& meta) {
  const EntryId id = take_slot();
  if (id == NO_ENTRY) return NO_ENTRY;
  // The slot is not live yet, so a compaction started here passes it over; its offsets are set
  // afterwards.
  intern_name(id, name);
  entries_[id].key = key;
  entries_[id].volume = volume;
  set_meta(id, meta);
  live_.insert(id);
  return id;
}

EntryIds Slab::add_entries(VolumeId volume, size_t count,
                           const std::function<NewEntry(size_t)>& entry_at) {
  // The freed slots first, the newest first, then new ones at the end, as `take_slot` gives them.
  const size_t reused = std::min(count, free_slots_.size());
  const size_t appended = std::min(count - reused, MAX_SLOTS - entries_.size());
  const size_t added = reused + appended;

  // entry_at is called again for the same entries when the names are copied, both times on the
  // pool's threads, and has to give the same name each time.
  const auto sizes =
      parallel::generate(added, [&](size_t at) { return name_sizes(entry_at(at).name); });
  // Running totals: sizes 3, 5 and 2 give 0, 3, 8 and 10, the last being the sum. They are 64 bits
  // wide so that the check below sees a sum past the arena limit instead of a wrapped one.
  std::vector<uint64_t> name_offsets(added + 1), folded_offsets(added + 1);
  for (size_t at = 0; at < added; ++at) {
    name_offsets[at + 1] = name_offsets[at] + sizes[at].name;
    folded_offsets[at + 1] = folded_offsets[at] + sizes[at].folded;
  }
  if (names_.size() + name_offsets[added] > MAX_ARENA_SIZE ||
      folded_names_.size() + folded_offsets[added] > MAX_ARENA_SIZE) {
    // One at a time, which makes room, or stores empty names, as the arenas allow.
    EntryIds ids = parallel::filled(count, NO_ENTRY);
    for (size_t at = 0; at < count; ++at) {
      const NewEntry entry = entry_at(at);
      // Nothing is freed in this loop, so after one failure the rest would fail too; they keep
      // NO_ENTRY.
      if ((ids[at] = add_entry(volume, entry.key, entry.name, entry.meta)) == NO_ENTRY) break;
    }
    return ids;
  }
  if (added < count) INDEX_LOG.error("index is full ({} slots)", MAX_SLOTS);

  const size_t first_new = entries_.size();
  // With free slots 4, 9, 7, ten slots in all and five entries to add, the ids are 7, 9, 4, 10,
  // 11. This has to run before the free list is shortened.
  EntryIds ids = parallel::generate(count, [&](size_t at) {
    if (at < reused) return free_slots_[free_slots_.size() - 1 - at];
    return at < added ? static_cast<EntryId>(first_new + at - reused) : NO_ENTRY;
  });
  reserve_more(added, 0);
  free_slots_.resize(free_slots_.size() - reused);
  entries_.resize(first_new + appended);
  folded_.resize(first_new + appended);
  for (BitSet* set : {&live_, &folders_, &hidden_}) set->resize(entries_.size());

  const size_t names_start = names_.size(), folded_start = folded_names_.size();
  // Each arena grows once, before the chunks start, so the pointers hold while the chunks write to
  // ranges that do not overlap.
  char* const names = names_.extend(name_offsets[added]);
  char* const folded_names = folded_names_.extend(folded_offsets[added]);
  pool::for_each_chunk(added, [&](pool::Chunk chunk) {
    for (size_t at = chunk.begin; at < chunk.end; ++at) {
      const NewEntry entry = entry_at(at);
      copy_name(entry.name, names + name_offsets[at], folded_names + folded_offsets[at]);
      Entry& slot = entries_[ids[at]];
      slot = {};
      slot.key = entry.key;
      slot.volume = volume;
      slot.name_off = static_cast<uint32_t>(names_start + name_offsets[at]);
      slot.name_len = static_cast<uint16_t>(sizes[at].name);
      folded_[ids[at]] = {static_cast<uint32_t>(folded_start + folded_offsets[at]),
                          static_cast<uint16_t>(sizes[at].folded)};
      write_meta(slot, entry.meta);
    }
  });
  // Neighbouring slots share words of the sets.
  for (size_t at = 0; at < added; ++at) note_flags(ids[at]);
  return ids;
}

void Slab::set_meta(EntryId id, const EntryMeta& meta) {
  write_meta(entries_[id], meta);
  folders_.set(id, meta.is_dir);
  hidden_.set(id, (entries_[id].flags & CONCEALED) != 0);
}

// Touches the entry alone and not the sets, so add_entries can call it from several threads for
// different slots.
void Slab::write_meta(Entry& entry, const EntryMeta& meta) {
  entry.size = meta.size;
  entry.modified = meta.modified;
  entry.created = meta.created;
  entry.attributes = meta.attributes;
  entry.flags = (meta.attributes & CONCEALED) | (meta.is_dir ? Entry::DIR : 0);
}

void Slab::note_flags(EntryId id) {
  live_.insert(id);
  folders_.set(id, entries_[id].is_dir());
  hidden_.set(id, (entries_[id].flags & CONCEALED) != 0);
}

bool Slab::rename_entry(EntryId id, std::string_view name) {
  // Compared after the cut, or an overlong name would look changed every time.
  if (truncate_utf8(name, MAX_NAME_SIZE) == this->name(id)) return false;
  // The entry is live, so a compaction during intern_name would carry the old name along if its
  // lengths were not zeroed first. If the arenas stay full, the entry ends up with an empty name.
  release_name(id);
  intern_name(id, name);
  return true;
}

// The links are wiped too, so an entry whose parent or siblings stay must go through unlink
// before. The id is the next to be given out, so one kept elsewhere may soon mean another entry.
void Slab::free_entry(EntryId id) {
  release_name(id);
  entries_[id] = {};
  for (BitSet* set : {&live_, &folders_, &hidden_}) set->erase(id);
  free_slots_.push_back(id);
}

// The child becomes the first of its siblings. It must not be in a list already, as its old
// neighbours are not updated.
void Slab::link_child(EntryId parent, EntryId child) {
  const EntryId next = std::exchange(entries_[parent].first_child, child);
  entries_[child].parent = parent;
  entries_[child].prev_sibling = NO_ENTRY;
  entries_[child].next_sibling = next;
  if (next != NO_ENTRY) entries_[next].prev_sibling = child;
}

// first_child is left alone, so the entry keeps its subtree and can be linked elsewhere. For an
// entry without parent or siblings nothing changes.
void Slab::unlink(EntryId id) {
  const EntryId parent = std::exchange(entries_[id].parent, NO_ENTRY);
  const EntryId previous = std::exchange(entries_[id].prev_sibling, NO_ENTRY);
  const EntryId next = std::exchange(entries_[id].next_sibling, NO_ENTRY);
  if (previous != NO_ENTRY) {
    entries_[previous].next_sibling = next;
  } else if (parent != NO_ENTRY) {
    entries_[parent].first_child = next;
  }
  if (next != NO_ENTRY) entries_[next].prev_sibling = previous;
}

void Slab::intern_name(EntryId id, std::string_view name) {
  if (is_all_ascii(name)) {
    name = name.substr(0, MAX_NAME_SIZE);
    if (char* folded = place_name(id, name, name.size())) {
      std::ranges::transform(name, folded, [](char c) { return ascii::to_lower(c); });
    }
    return;
  }
  const StoredName stored = stored_name(name);
  if (char* place = place_name(id, stored.name, stored.folded.size())) {
    std::ranges::copy(stored.folded, place);
  }
}

// Stores the name and returns the place for the folded form, whose bytes the caller must fill. On
// nullptr nothing was written, and the lengths stay at the zero that a new, freed or released slot
// has.
char* Slab::place_name(EntryId id, std::string_view name, size_t folded_size) {
  const auto fits = [&] {
    return names_.size() + name.size() <= MAX_ARENA_SIZE &&
           folded_names_.size() + folded_size <= MAX_ARENA_SIZE;
  };
  if (!fits()) compact_names();
  if (!fits()) {
    INDEX_LOG.error("name arena full; storing an empty name");
    return nullptr;
  }
  entries_[id].name_off = static_cast<uint32_t>(names_.size());
  entries_[id].name_len = static_cast<uint16_t>(name.size());
  folded_[id] = {static_cast<uint32_t>(folded_names_.size()), static_cast<uint16_t>(folded_size)};
  names_.append(name);
  return folded_names_.extend(folded_size);
}

void Slab::release_name(EntryId id) {
  dead_name_bytes_ += entries_[id].name_len + folded_[id].folded_len;
  entries_[id].name_off = 0;
  entries_[id].name_len = 0;
  folded_[id] = {};
}

void Slab::maybe_compact() {
  // 100 MiB of dead bytes lead to a compaction only while name_bytes() is below 200 MiB.
  if (dead_name_bytes_ > DEAD_BYTES_WORTH_COMPACTING && name_bytes() < 2 * dead_name_bytes_) {
    compact_names();
  }
}

// Moves the live names to new arenas, so offsets and views taken before are void. Old and new
// arenas exist together until the copy is done.
void Slab::compact_names() {
  size_t name_total = 0, folded_total = 0;
  live_.for_each(0, slot_count(), [&](EntryId id) {
    name_total += entries_[id].name_len;
    folded_total += folded_[id].folded_len;
  });
  TextBuffer names, folded_names;
  names.reserve_more(name_total);
  folded_names.reserve_more(folded_total);
  live_.for_each(0, slot_count(), [&](EntryId id) {
    // name() and folded_name() still go by the old offsets, so these change only after the copy.
    // The new offset is counted back from the end: 10 bytes in the arena after a name of 3 give 7.
    names.append(name(id));
    folded_names.append(folded_name(id));
    entries_[id].name_off = static_cast<uint32_t>(names.size() - entries_[id].name_len);
    folded_[id].folded_off = static_cast<uint32_t>(folded_names.size() - folded_[id].folded_len);
  });
  names_ = std::move(names);
  folded_names_ = std::move(folded_names);
  dead_name_bytes_ = 0;
  // So that the memory comes back as the names' does.
  spare_blocks::let_go();
}

}  // namespace ruze::core
