// The page's two update commands. They block: call them on a worker.
#pragma once

#include "app/state/state.h"
#include "app/updater/update_info.h"
#include "app/updater/updater.h"

namespace ruze::app::updater {

// A check that fails is still a reply: the reason is in its `error`.
Result<UpdateInfo> check_update(const AppState& state);

// Downloads the update, sending "update-progress", then shuts down and asks for the exit, after
// which the new release starts. After a failure the program runs on as before.
Result<> apply_update(AppState& state);
// The same with an updater of its own, as tests have.
Result<> install_update(AppState& state, Updater& updater);

}  // namespace ruze::app::updater
