// The thread that indexes one root and keeps it current. Any thread may start one.
#pragma once

#include "app/indexing/worker_plan.h"
#include "app/state/state.h"

namespace ruze::app {

// The worker runs until `stop` is requested, it fails, or it has nothing more to do. A failure,
// that of starting it included, is logged and becomes the volume's status.
void start_volume_worker(AppState& state, const WorkerPlan& plan, const StopFlag& stop);

}  // namespace ruze::app
