#include "app/commands/actions.h"

#include <ranges>

#include "app/indexing/index_file.h"
#include "ruze-base/log.h"
#include "ruze-base/strings.h"
#include "ruze-platform/thread.h"

namespace ruze::app {
namespace {

using desktop::Desktop;

constexpr log::Target LOG{"krv_duvoro::commands"};

constexpr size_t MAX_SHELL_ITEMS = 1000;
// As many as the page collects from a selection, and reports as copied.
constexpr size_t MAX_COPIED_ITEMS = 100'000;

desktop::Paths ids_to_paths(const AppState& state, const ItemIds& ids, size_t limit) {
  desktop::Paths paths;
  const auto index = state.index.read();
  for (const core::EntryId id : ids | std::views::take(limit)) {
    if (index->is_live(id)) paths.push_back(index->entry_path(id));
  }
  return paths;
}

Result<std::shared_ptr<Desktop>> desktop_of(const AppState& state) {
  if (auto desktop = state.app_handle()) return desktop;
  return fail("the window is not open yet");
}

// The shell sets up the thread that calls it, and runs other vendors' code there: so each action
// gets a thread that nothing else will use.
Result<> run_on_shell_thread(const AppState& state,
                             const std::function<Result<>(Desktop&)>& action) {
  const std::shared_ptr<Desktop> desktop = TRY(desktop_of(state));
  Result<> outcome;
  auto started = platform::Thread::spawn("krv-shell", [&] { outcome = action(*desktop); });
  platform::Thread thread = TRY(with_context(std::move(started), "cannot start shell thread"));
  if (!thread.join()) return fail("shell thread panicked");
  return outcome;
}

Result<> act_on_items(AppState& state, const ItemIds& ids,
                      Result<> (Desktop::*action)(const desktop::Paths&)) {
  const desktop::Paths paths = ids_to_paths(state, ids, MAX_SHELL_ITEMS);
  state.record_history();
  return run_on_shell_thread(state, [&](Desktop& desktop) { return (desktop.*action)(paths); });
}

}  // namespace

Result<> open_item(AppState& state, const ItemIds& ids) {
  return act_on_items(state, ids, &Desktop::open_paths);
}

Result<> reveal_item(AppState& state, const ItemIds& ids) {
  return act_on_items(state, ids, &Desktop::reveal_in_explorer);
}

Result<> properties(AppState& state, const ItemIds& ids) {
  return act_on_items(state, ids, &Desktop::show_properties);
}

Result<> copy_paths(AppState& state, const ItemIds& ids) {
  const desktop::Paths paths = ids_to_paths(state, ids, MAX_COPIED_ITEMS);
  state.record_history();
  return TRY(desktop_of(state))->set_clipboard_text(join(paths, "\r\n"));
}

Result<> open_url(AppState& state, const std::string& url) {
  return run_on_shell_thread(state, [&](Desktop& desktop) { return desktop.open_url(url); });
}

Result<std::optional<std::string>> pick_folder(AppState& state) {
  std::optional<std::string> folder;
  TRY(run_on_shell_thread(state, [&](Desktop& desktop) {
    folder = desktop.browse_for_folder();
    return Result<>();
  }));
  return folder;
}

Result<> restart_elevated(AppState& state) {
  // The new instance waits only so long for this one to end: do the slow part before it starts.
  const Result<bool> saved = save_index_now(state);
  if (!saved) LOG.error("save before elevation failed: {}", saved.error());
  TRY(run_on_shell_thread(state, &Desktop::relaunch_elevated));
  state.app_handle()->request_exit(0);
  return {};
}

}  // namespace ruze::app
