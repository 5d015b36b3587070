// The page's two update commands. They block: call them on a worker.
#pragma once

#include "app/state.h"
#include "app/updater/update_info.h"

namespace ruze::app::updater {

// A check that fails is still a reply: the reason is in its `error`.
Result<UpdateInfo> check_update(const AppState& state);

// Downloads the update, sending "update-progress", then shuts down and asks for the exit, after
// which the new release starts. After a failure the program runs on as before.
Result<> apply_update(AppState& state);

}  // namespace ruze::app::updater
