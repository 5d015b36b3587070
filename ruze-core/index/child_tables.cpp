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

bool is_large(const Slab& slab, EntryId folder) {
  size_t count = 0;
  for ([[maybe_unused]] const EntryId child : slab.children(folder)) {
    if (++count == LARGE_FOLDER) return true;
  }
  return false;
}

}  // namespace

std::optional<EntryId> ChildTables::find(const Slab& slab, EntryId folder,
                                         std::string_view name) const {
  const std::string folded = util::fold_case(name);
  const auto is_named = [&](EntryId child) {
    return std::string_view(folded) == slab.folded_name(child);
  };
  if (const auto table = tables_.find(folder); table != tables_.end()) {
    const std::optional<EntryId> child = table->second.find(hash_of(folded));
    if (child != SEVERAL) return child && is_named(*child) ? child : std::nullopt;
  }
  for (const EntryId child : slab.children(folder)) {
    if (is_named(child)) return child;
  }
  return std::nullopt;
}

void ChildTables::prepare(const Slab& slab, EntryId folder) {
  if (tables_.contains(folder) || !is_large(slab, folder)) return;
  tables_.try_emplace(folder);
  for (const EntryId child : slab.children(folder)) note_arrived(slab, child);
}

void ChildTables::note_leaving(const Slab& slab, EntryId child) {
  const auto table = tables_.find(slab.entry(child).parent);
  if (table == tables_.end()) return;
  const uint64_t hash = hash_of(slab.folded_name(child));
  if (table->second.find(hash) == child) table->second.erase(hash);
}

void ChildTables::note_arrived(const Slab& slab, EntryId child) {
  const auto table = tables_.find(slab.entry(child).parent);
  if (table == tables_.end()) return;
  const uint64_t hash = hash_of(slab.folded_name(child));
  if (table->second.insert(hash, child)) table->second.insert(hash, SEVERAL);
}

}  // namespace ruze::core
