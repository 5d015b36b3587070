// The commands that act through the desktop: on items of the results, on dialogs, and on the
// program itself. They may wait for the user. Any thread that holds no lock of the state, except
// the window's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/state/state.h"

namespace ruze::app {

using ItemIds = std::vector<core::EntryId>;

// Acting on a result shows that its query was a good one, so these put it in the history. Ids that
// no longer exist are passed over.
Result<> open_item(AppState& state, const ItemIds& ids);
Result<> reveal_item(AppState& state, const ItemIds& ids);
Result<> properties(AppState& state, const ItemIds& ids);
Result<> copy_paths(AppState& state, const ItemIds& ids);

Result<> open_url(AppState& state, const std::string& url);
// Nothing when the user cancels.
Result<std::optional<std::string>> pick_folder(AppState& state);
// Starts the program with administrator rights and has this instance exit.
Result<> restart_elevated(AppState& state);

}  // namespace ruze::app
