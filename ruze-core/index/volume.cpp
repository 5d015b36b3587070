/*
 * Tracks children that wait for a parent in two maps. The one from child to parent is decisive;
 * the lists per parent may also hold outdated keys, which are skipped when a list is taken and
 * swept out once they are too many.
 */
#include "ruze-core/index/volume.h"

#include <utility>

#include "ruze-core/util.h"

namespace ruze::core {
namespace {

// So many forgotten keys are never worth a sweep.
constexpr size_t TOLERATED_STALE_KEYS = 1024;

}  // namespace

std::string_view kind_name(VolumeKind kind) {
  constexpr std::string_view NAMES[] = {"ntfs", "walk", "smb"};
  return NAMES[std::to_underlying(kind)];
}

Volume::Volume(std::string root_path, VolumeKind volume_kind)
    : root(std::move(root_path)), folded_root(util::fold_case(root)), kind(volume_kind) {}

std::optional<uint64_t> WaitingRecords::parent_of(uint64_t child) const {
  const auto found = waiting_for_.find(child);
  return found == waiting_for_.end() ? std::nullopt : std::optional(found->second);
}

void WaitingRecords::add_waiting(uint64_t child, uint64_t parent) {
  waiting_[parent].push_back(child);
  waiting_for_[child] = parent;
  ++waiting_count_;
}

void WaitingRecords::forget_waiting(uint64_t child) {
  if (waiting_for_.erase(child) == 0) return;
  // With 100 keys still waiting, the lists may hold up to 1224 before they are rebuilt.
  if (waiting_count_ <= 2 * waiting_for_.size() + TOLERATED_STALE_KEYS) return;
  waiting_.clear();
  for (const auto& [waiter, parent] : waiting_for_) waiting_[parent].push_back(waiter);
  waiting_count_ = waiting_for_.size();
}

std::vector<uint64_t> WaitingRecords::take_waiting(uint64_t parent) {
  std::vector<uint64_t> children;
  const auto list = waiting_.extract(parent);
  if (!list) return children;
  waiting_count_ -= list.mapped().size();
  for (const uint64_t child : list.mapped()) {
    // Skips a key that was forgotten, waits for another parent by now, or stood in this list
    // before and was erased then.
    if (parent_of(child) != parent) continue;
    waiting_for_.erase(child);
    children.push_back(child);
  }
  return children;
}

}  // namespace ruze::core
