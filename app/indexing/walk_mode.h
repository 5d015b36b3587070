// Indexing a root folder by folder, and the three ways of going on from there. These run on the
// volume worker's thread; an error of a worker that was stopped means nothing.
#pragma once

#include <chrono>
#include <memory>

#include "app/indexing/root_watch.h"
#include "app/indexing/volume_job.h"

namespace ruze::app {

// A fixed drive: watched until the worker is stopped, and walked again when events were lost. After
// an error the watcher goes on.
Result<> walk_and_watch(const VolumeJob& job, const std::shared_ptr<RootWatch>& watch);

// A removable drive, which a watcher would keep from being ejected.
Result<> walk_once(const VolumeJob& job);

// A share: walked at intervals until the worker is stopped, whether the walks succeed or not.
void walk_share(const VolumeJob& job, std::chrono::minutes interval);

}  // namespace ruze::app
