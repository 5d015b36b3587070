// The table of volumes and the derived lists. The rest of `Index` is in commit.cpp, changes.cpp
// and paths.cpp.
#include "ruze-core/index/index.h"

#include <utility>

#include "ruze-core/support/spare_blocks.h"
#include "ruze-core/util.h"

namespace ruze::core {

const Volume* Index::volume(VolumeId id) const {
  return id < volumes_.size() && volumes_[id] ? &*volumes_[id] : nullptr;
}

std::vector<VolumeInfo> Index::volumes() const {
  std::vector<VolumeInfo> list;
  for (size_t id = 0; id < volumes_.size(); ++id) {
    if (const std::optional<Volume>& used = volumes_[id]) {
      list.push_back(
          {used->root, used->entry_count, used->root_entry, static_cast<VolumeId>(id), used->kind});
    }
  }
  return list;
}

// Both sides are normalised and folded, so a root matches in any letter case. Unused places in the
// table are passed over.
std::optional<VolumeId> Index::find_volume(std::string_view root) const {
  const std::string folded = util::fold_case(util::normalize_root(root));
  for (size_t id = 0; id < volumes_.size(); ++id) {
    if (volumes_[id] && volumes_[id]->folded_root == folded) return static_cast<VolumeId>(id);
  }
  return std::nullopt;
}

void Index::remove_volume(VolumeId id) {
  if (!volume(id)) return;
  clear_volume_entries(id);
  drop_volume(id);
  ++generation_;
  // Lists as long as the ones the volume's searches made may not come again.
  spare_blocks::let_go();
}

// Sweeps all live slots of the index instead of walking the tree, so its cost grows with the whole
// index. A freed slot must lose its child table too, or a later entry in that slot would inherit
// it.
void Index::clear_volume_entries(VolumeId id) {
  live().for_each(0, slot_count(), [&](EntryId slot) {
    if (entry(slot).volume != id) return;
    child_tables_.note_freed(slot);
    free_entry(slot);
  });
  caches_->name_order.lock()->invalidate();
}

// Ids are positions, so a gap in the middle stays. With volumes 0, 1 and 2, dropping 1 leaves a
// gap; dropping 2 afterwards shrinks the table to volume 0 alone.
void Index::drop_volume(VolumeId id) {
  volumes_[id].reset();
  while (!volumes_.empty() && !volumes_.back()) volumes_.pop_back();
}

void Index::set_volume_state(VolumeId id, std::optional<std::string> state) {
  if (Volume* used = mutable_volume(id)) {
    used->state = std::move(state);
    ++generation_;
  }
}

// Computed again only when the generation has moved, so a change that fails to raise it would
// leave readers with old totals.
std::shared_ptr<const Totals> Index::totals() const {
  return caches_->totals.lock()->at(generation_, [&] { return compute_totals(*this); });
}

// Not tied to the generation: changes report to this cache themselves through its notes and
// `invalidate`.
std::shared_ptr<const NameOrder> Index::name_order() const {
  return caches_->name_order.lock()->current(*this);
}

std::shared_ptr<const PathRanks> Index::path_order() const {
  return caches_->path_order.lock()->at(generation_, [&] { return compute_path_ranks(*this); });
}

}  // namespace ruze::core
