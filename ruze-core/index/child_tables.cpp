/*
 * Looks up children by name through a hash table for large folders and through the child list for
 * the rest. `prepare` builds a folder's table, and the two notes then keep it in step with each
 * change of name or parent. A table maps the hash of a folded name to one child, or to a marker
 * that sends `find` back to the list.
 */
#include "ruze-core/index/child_tables.h"

#include "ruze-core/util.h"

namespace ruze::core {
namespace {

constexpr size_t LARGE_FOLDER = 128;
// In place of an id, for a hash that several children have or had. Only the list can tell then.
constexpr EntryId SEVERAL = NO_ENTRY - 1;

uint64_t hash_of(std::string_view folded_name) {
  return std::hash<std::string_view>()(folded_name);
}

// Stops counting at the 128th child, so the check stays short in huge folders.
bool is_large(const Slab& slab, EntryId folder) {
  size_t count = 0;
  for ([[maybe_unused]] const EntryId child : slab.children(folder)) {
    if (++count == LARGE_FOLDER) return true;
  }
  return false;
}

}  // namespace

ChildMatch ChildTables::find(const Slab& slab, EntryId folder, std::string_view name) const {
  const std::string folded = util::fold_case(name);
  ChildMatch match;
  const auto sort = [&](EntryId child) {
    if (slab.name(child) == name) {
      match.exact = child;
    } else if (!match.other_case && slab.folded_name(child) == std::string_view(folded)) {
      match.other_case = child;
    }
  };
  if (const auto table = tables_.find(folder); table != tables_.end()) {
    const std::optional<EntryId> child = table->second.find(hash_of(folded));
    if (child != SEVERAL) {
      // The hash only nominates a child: its name is still compared, as different names can share
      // a hash.
      if (child) sort(*child);
      return match;
    }
  }
  for (const EntryId child : slab.children(folder)) {
    sort(child);
    if (match.exact) break;
  }
  if (match.exact) match.other_case.reset();
  return match;
}

void ChildTables::prepare(const Slab& slab, EntryId folder) {
  if (tables_.contains(folder) || !is_large(slab, folder)) return;
  // The empty table must exist first, since `note_arrived` ignores folders without one.
  tables_.try_emplace(folder);
  for (const EntryId child : slab.children(folder)) note_arrived(slab, child);
}

void ChildTables::note_leaving(const Slab& slab, EntryId child) {
  const auto table = tables_.find(slab.entry(child).parent);
  if (table == tables_.end()) return;
  const uint64_t hash = hash_of(slab.folded_name(child));
  // A hash marked SEVERAL stays marked, because the table cannot tell which children remain.
  if (table->second.find(hash) == child) table->second.erase(hash);
}

void ChildTables::note_arrived(const Slab& slab, EntryId child) {
  const auto table = tables_.find(slab.entry(child).parent);
  if (table == tables_.end()) return;
  const uint64_t hash = hash_of(slab.folded_name(child));
  if (table->second.insert(hash, child)) table->second.insert(hash, SEVERAL);
}

}  // namespace ruze::core
