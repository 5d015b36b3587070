// Keeping the index current one change at a time: by key for a change journal, by path for a
// watcher.
#include <utility>
#include <vector>

#include "ruze-core/index/index.h"
#include "ruze-core/index/index_log.h"
#include "ruze-platform/path.h"

namespace ruze::core {
namespace {

// Caps how many entries may wait at 1,048,576, so that a flood of changes with unknown parents
// cannot grow the waiting list without bound.
constexpr size_t MAX_WAITING = size_t{1} << 20;

// Whether `id` is `top` or lies below it.
bool is_within(const Slab& slab, EntryId id, EntryId top) {
  while (id != NO_ENTRY && id != top) id = slab.entry(id).parent;
  // The walk includes `id` itself, and a chain that reaches the root without meeting `top` ends at
  // NO_ENTRY, which gives false.
  return id == top;
}

// Notes that `key` is to move once `parent_key` turns up. An entry waits for one parent at a time,
// so a new parent replaces the old one. When the list is full the entry is still indexed, but the
// later arrival of its parent will not move it.
void wait_for_parent(WaitingRecords& waiting, uint64_t key, uint64_t parent_key) {
  if (waiting.parent_of(key) == parent_key) return;
  waiting.forget_waiting(key);
  if (waiting.size() < MAX_WAITING) {
    waiting.add_waiting(key, parent_key);
  } else {
    INDEX_LOG.warn("too many entries waiting for their parent; key {} stays under the root", key);
  }
}

}  // namespace

// Changes may come child first. If key 12 arrives under the unknown key 40, it is placed under the
// root and waits for 40; the upsert of 40 then takes 12 from the waiting list and moves it below
// itself.
EntryId Index::upsert(VolumeId volume_id, uint64_t key, uint64_t parent_key, std::string_view name,
                      const EntryMeta& meta) {
  Volume* volume = mutable_volume(volume_id);
  if (!volume) return NO_ENTRY;
  ++generation_;
  if (key == ROOT_KEY) {
    update_root(*volume, meta);
    return volume->root_entry;
  }
  if (name.empty()) {
    INDEX_LOG.warn("upsert of key {} with an empty name ignored", key);
    return NO_ENTRY;
  }

  const std::optional<EntryId> parent = volume->keys.find(parent_key);
  EntryId id = volume->keys.find(key).value_or(NO_ENTRY);
  if (id == NO_ENTRY) {
    id = add_child(volume_id, parent.value_or(volume->root_entry), key, name, meta);
    if (id == NO_ENTRY) return NO_ENTRY;
  } else {
    update_entry(id, name, meta);
    move_entry(id, parent.value_or(volume->root_entry));
    maybe_compact();
  }

  // An entry that has found its parent must stop waiting, or the late arrival of an earlier parent
  // key would pull it away again.
  if (parent) {
    volume->waiting.forget_waiting(key);
  } else {
    wait_for_parent(volume->waiting, key, parent_key);
  }
  for (const uint64_t child_key : volume->waiting.take_waiting(key)) {
    // A waiting key that no longer has an entry is skipped.
    if (const auto child = volume->keys.find(child_key)) move_entry(*child, id);
  }
  return id;
}

void Index::remove(VolumeId volume_id, uint64_t key) {
  if (key == ROOT_KEY) {
    INDEX_LOG.warn("remove of a volume root ignored (use remove_volume)");
  } else if (const auto id = lookup_key(volume_id, key)) {
    remove_subtree(*id);
  }
}

Index::PathUpsert Index::upsert_path(std::string_view path, const EntryMeta& meta,
                                     const ListsName& lists) {
  const std::optional<ResolvedPath> resolved = resolve_root(path);
  if (!resolved) return {};
  const Volume& volume = *volumes_[resolved->volume];
  // Raised before the walk, because folders may already have been made when a later component
  // stops it.
  ++generation_;
  if (resolved->components.empty()) update_root(volume, meta);

  PathUpsert upserted{.held = true};
  EntryId current = volume.root_entry;
  for (const std::string_view& component : resolved->components) {
    // Compared by address, not by text: in `a\b\a` the first `a` equals the last one but is not
    // the last component.
    const bool last = &component == &resolved->components.back();
    ChildToChange child = find_child_to_change(current, component, lists);
    if (child.stop) return {};
    if (last && child.id && !meta.is_dir && entry(*child.id).first_child != NO_ENTRY) {
      // A file where a folder was, perhaps under a spelling of its own: what lay below is gone.
      upserted.replaced = RemovedEntry{entry_path(*child.id), true};
      // Emptying `child.id` sends the loop to the branch that adds a new entry. The path was
      // copied above because the removal frees the entry it is read from.
      remove_subtree(*std::exchange(child.id, std::nullopt));
    }
    if (child.id) {
      current = *child.id;
      if (last) update_entry(current, component, meta);
    } else {
      // A path brings no key of its own, so the volume's next one is used. Folders made on the way
      // know only that they are folders; their size and times stay 0.
      current = add_child(resolved->volume, current, volume.next_key, component,
                          last ? meta : EntryMeta{.is_dir = true});
      if (current == NO_ENTRY) return {};
    }
  }
  maybe_compact();
  return upserted;
}

std::optional<Index::RemovedEntry> Index::remove_path(std::string_view path,
                                                      const ListsName& lists) {
  const std::optional<ResolvedPath> resolved = resolve_root(path);
  if (!resolved) return std::nullopt;
  if (resolved->components.empty()) {
    INDEX_LOG.warn("remove_path of a volume root ignored: {}", path);
    return std::nullopt;
  }
  EntryId current = volumes_[resolved->volume]->root_entry;
  for (const std::string_view& component : resolved->components) {
    const ChildToChange child = find_child_to_change(current, component, lists);
    if (child.stop || !child.id) return std::nullopt;
    current = *child.id;
  }
  // Read before the removal, which frees the slot.
  RemovedEntry removed{entry_path(current), entry(current).is_dir()};
  remove_subtree(current);
  return removed;
}

// Decides which child a name in a change means. An exact match wins without asking the disk; a
// child in other letter case is taken at once when there is no `lists`, and otherwise depends on
// what the disk lists.
Index::ChildToChange Index::find_child_to_change(EntryId folder, std::string_view child_name,
                                                 const ListsName& lists) {
  child_tables_.prepare(*this, folder);
  const ChildMatch match = child_tables_.find(*this, folder, child_name);
  if (match.exact) return {match.exact};
  if (!match.other_case) return {};
  if (!lists) return {match.other_case};
  const std::string folder_path = entry_path(folder);
  switch (lists(platform::join_path(folder_path, name(*match.other_case)))) {
    case Listing::Absent:   // it was respelt, or has left
    case Listing::AnyCase:  // the name of the change is just another spelling of it
      return {match.other_case};
    case Listing::Unread:
      return {.stop = true};
    case Listing::Listed:
      break;
  }
  // Still there, so letter case matters here: the name of the change is another file, which is
  // new to the index, or has left already and is no file at all.
  const Listing twin = lists(platform::join_path(folder_path, child_name));
  // Say the index holds `Pod`, which is still listed, and the change names `pod`. If `pod` is
  // listed too, the result is no id and no stop, so an upsert adds it beside `Pod`; otherwise the
  // change stops.
  return {.stop = twin != Listing::Listed};
}

EntryId Index::add_child(VolumeId volume_id, EntryId parent, uint64_t key, std::string_view name,
                         const EntryMeta& meta) {
  // Nothing is linked or counted yet, so a failure here leaves nothing to undo.
  const EntryId id = add_entry(volume_id, key, name, meta);
  if (id == NO_ENTRY) return NO_ENTRY;
  link_child(parent, id);
  // Comes after the linking, since the table is found through the entry's parent.
  child_tables_.note_arrived(*this, id);
  Volume& volume = *volumes_[volume_id];
  volume.keys.insert(key, id);
  volume.note_key(key);
  ++volume.entry_count;
  caches_->name_order.lock()->note_changed(id);
  return id;
}

void Index::update_entry(EntryId id, std::string_view name, const EntryMeta& meta) {
  // Must run before the renaming, because the hash to take out is that of the old folded name.
  child_tables_.note_leaving(*this, id);
  const bool renamed = rename_entry(id, name);
  child_tables_.note_arrived(*this, id);
  // Compared before `set_meta`, while the entry still has its old kind.
  if (renamed || entry(id).is_dir() != meta.is_dir) caches_->name_order.lock()->note_changed(id);
  set_meta(id, meta);
}

void Index::update_root(const Volume& volume, EntryMeta meta) {
  meta.is_dir = true;
  set_meta(volume.root_entry, meta);
}

void Index::move_entry(EntryId id, EntryId parent) {
  if (parent == id || parent == entry(id).parent) return;
  // However long the chain: a circle would cut the folder off and trap every walk that enters it.
  if (is_within(*this, parent, id)) {
    INDEX_LOG.warn("refusing move of entry {} under its own descendant", entry(id).key);
    parent = volumes_[entry(id).volume]->root_entry;
    if (parent == id) return;
  }
  child_tables_.note_leaving(*this, id);
  unlink(id);
  link_child(parent, id);
  child_tables_.note_arrived(*this, id);
}

// Only `top` is unlinked from its siblings and leaves its parent's table; everything below is
// freed with it. The stack is explicit, so a deep tree does not deepen the call stack.
void Index::remove_subtree(EntryId top) {
  Volume& volume = *volumes_[entry(top).volume];
  child_tables_.note_leaving(*this, top);
  unlink(top);
  for (std::vector<EntryId> stack{top}; !stack.empty();) {
    const EntryId id = stack.back();
    stack.pop_back();
    // The children are collected before the entry is freed, as its child list is reached through
    // it.
    for (const EntryId child : children(id)) stack.push_back(child);
    const uint64_t key = entry(id).key;
    // The key is erased only while it still leads to this entry, so a mapping to another entry
    // survives.
    if (volume.keys.find(key) == id) volume.keys.erase(key);
    volume.waiting.forget_waiting(key);
    --volume.entry_count;
    child_tables_.note_freed(id);
    free_entry(id);
  }
  caches_->name_order.lock()->note_removed();
  // `remove` and `remove_path` do not raise the generation themselves and rely on this.
  ++generation_;
  maybe_compact();
}

}  // namespace ruze::core
