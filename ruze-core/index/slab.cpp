#include "ruze-core/index/slab.h"

#include <algorithm>
#include <utility>

#include "ruze-base/ascii.h"
#include "ruze-base/utf.h"
#include "ruze-core/index/index_log.h"
#include "ruze-core/util.h"

namespace ruze::core {
namespace {

constexpr size_t MAX_SLOTS = 0xFFFF'FFFE;
constexpr size_t MAX_ARENA_SIZE = 0xFFFF'FFFF;
constexpr uint64_t DEAD_BYTES_WORTH_COMPACTING = uint64_t{64} << 20;

bool is_all_ascii(std::string_view text) {
  char bits = 0;
  for (const char byte : text) bits |= byte;
  return ascii::is_ascii(bits);
}

}  // namespace

void Slab::reserve_more(size_t entries, size_t name_bytes) {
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
  folded_.emplace_back();
  entries_.emplace_back();
  return static_cast<EntryId>(entries_.size() - 1);
}

EntryId Slab::add_entry(VolumeId volume, uint64_t key, std::string_view name,
                        const EntryMeta& meta) {
  const EntryId id = take_slot();
  if (id == NO_ENTRY) return NO_ENTRY;
  intern_name(id, name);
  entries_[id].key = key;
  entries_[id].volume = volume;
  set_meta(id, meta);
  live_.insert(id);
  return id;
}

void Slab::set_meta(EntryId id, const EntryMeta& meta) {
  const uint16_t concealed = meta.attributes & (Entry::HIDDEN | Entry::SYSTEM);
  Entry& entry = entries_[id];
  entry.size = meta.size;
  entry.modified = meta.modified;
  entry.created = meta.created;
  entry.attributes = meta.attributes;
  entry.flags = concealed | (meta.is_dir ? Entry::DIR : 0);
  folders_.set(id, meta.is_dir);
  hidden_.set(id, concealed != 0);
}

bool Slab::rename_entry(EntryId id, std::string_view name) {
  if (truncate_utf8(name, MAX_NAME_SIZE) == this->name(id)) return false;
  release_name(id);
  intern_name(id, name);
  return true;
}

void Slab::free_entry(EntryId id) {
  release_name(id);
  entries_[id] = {};
  for (BitSet* set : {&live_, &folders_, &hidden_}) set->erase(id);
  free_slots_.push_back(id);
}

void Slab::link_child(EntryId parent, EntryId child) {
  const EntryId next = std::exchange(entries_[parent].first_child, child);
  entries_[child].parent = parent;
  entries_[child].prev_sibling = NO_ENTRY;
  entries_[child].next_sibling = next;
  if (next != NO_ENTRY) entries_[next].prev_sibling = child;
}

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
  // A name that is not UTF-8 would make index.bin unreadable.
  const std::string valid = utf8_lossy(name);
  name = truncate_utf8(valid, MAX_NAME_SIZE);
  const std::string whole_folded = util::fold_case(name);
  const std::string_view folded = truncate_utf8(whole_folded, MAX_NAME_SIZE);
  if (char* place = place_name(id, name, folded.size())) std::ranges::copy(folded, place);
}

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
  if (dead_name_bytes_ > DEAD_BYTES_WORTH_COMPACTING && name_bytes() < 2 * dead_name_bytes_) {
    compact_names();
  }
}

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
    names.append(name(id));
    folded_names.append(folded_name(id));
    entries_[id].name_off = static_cast<uint32_t>(names.size() - entries_[id].name_len);
    folded_[id].folded_off = static_cast<uint32_t>(folded_names.size() - folded_[id].folded_len);
  });
  names_ = std::move(names);
  folded_names_ = std::move(folded_names);
  dead_name_bytes_ = 0;
}

}  // namespace ruze::core
