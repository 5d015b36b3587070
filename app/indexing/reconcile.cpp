#include "app/indexing/reconcile.h"

#include <set>
#include <vector>

#include "app/indexing/index_file.h"
#include "app/indexing/log.h"
#include "app/indexing/volume_worker.h"
#include "app/indexing/worker_plan.h"
#include "ruze-base/unicode.h"

namespace ruze::app {
namespace {

// Both by the lower-cased root.
using Wanted = std::map<std::string, WorkerPlan>;
using Roots = std::set<std::string>;

Wanted decide_workers(AppState& state) {
  const std::vector<fs::DriveInfo> drives = list_local_drives();
  Wanted wanted;
  bool found_new_drives = false;
  {
    const auto settings = state.settings.write();
    found_new_drives = add_new_drives(*settings, drives);
    for (const WorkerPlan& plan : wanted_workers(*settings, drives, state.elevated)) {
      wanted.try_emplace(to_lower(plan.root), plan);
    }
  }
  if (found_new_drives) state.save_settings();
  return wanted;
}

// Returns the roots that had a worker, stopped or not.
Roots stop_outdated_workers(AppState& state, const Wanted& wanted) {
  Roots roots;
  std::erase_if(*state.volume_workers.lock(), [&](const auto& record) {
    const auto& [root, worker] = record;
    roots.insert(root);
    const auto plan = wanted.find(root);
    const bool outdated = plan == wanted.end() || plan->second.key != worker.key;
    if (outdated) worker.stop.request();
    return outdated;
  });
  return roots;
}

void remove_volumes(AppState& state, const Roots& roots) {
  for (const std::string& root : roots) {
    {
      const IndexChange index(state);
      if (const auto volume = index->find_volume(root)) index->remove_volume(*volume);
    }
    state.volume_status.lock()->erase(root);
    INDEXER_LOG.info("volume {} removed from the index", root);
  }
  state.refresh_volume_status();
}

void start_missing_workers(AppState& state, const Wanted& wanted) {
  const auto workers = state.volume_workers.lock();
  // Looked at under the lock: a worker entered after the shutdown emptied the table would run on.
  if (state.shutting_down.requested()) return;
  for (const auto& [root, plan] : wanted) {
    const auto [record, is_new] = workers->try_emplace(root, VolumeWorker{plan.key});
    if (is_new) start_volume_worker(state, plan, record->second.stop);
  }
}

}  // namespace

void reconcile_volumes(AppState& state) {
  const std::lock_guard one_at_a_time(state.reconcile_lock);
  if (state.shutting_down.requested() || !state.loaded) return;
  const Wanted wanted = decide_workers(state);

  // A volume whose worker is only replaced stays searchable meanwhile.
  Roots unwanted = stop_outdated_workers(state, wanted);
  const std::vector<core::VolumeInfo> volumes = state.index.read()->volumes();
  for (const core::VolumeInfo& volume : volumes) unwanted.insert(to_lower(volume.root));
  std::erase_if(unwanted, [&](const std::string& root) { return wanted.contains(root); });
  if (!unwanted.empty()) remove_volumes(state, unwanted);

  start_missing_workers(state, wanted);
  state.emit_status(Emit::Forced);
}

}  // namespace ruze::app
