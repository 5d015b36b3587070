/*
 * Applies changed settings to the running application and refills the content index. Saving puts
 * the record in force first, then restarts only the parts whose fields differ, and writes the file
 * last.
 */
#include "app/commands/settings_commands.h"

#include "app/indexing/content_handoff.h"
#include "app/indexing/reconcile.h"
#include "app/shell/hotkey_setup.h"

namespace ruze::app {

Result<Settings> save_settings(AppState& state, Settings settings) {
  settings::normalize(settings);
  // The old record is kept for the comparisons below. The write lock ends with this statement.
  const Settings old = std::exchange(*state.settings.write(), settings);

  const bool shares_changed = old.smb != settings.smb;
  if (shares_changed || old.drives != settings.drives || old.exclude != settings.exclude) {
    reconcile_volumes(state);
  }
  if (shares_changed || old.content != settings.content) start_content_indexer(state);
  if (old.hotkey != settings.hotkey && state.app_handle()) setup_hotkey(state);

  TRY(state.write_settings());
  return *state.settings.read();
}

Result<> rebuild_content(AppState& state) {
  const std::shared_ptr<ContentRuntime> runtime = *state.content_indexer.lock();
  if (!runtime) return fail("content search is turned off");
  // Clearing comes first, so that nothing offered afterwards is wiped.
  TRY(content::index::clear(*runtime->database));
  content_candidates(state);
  return {};
}

}  // namespace ruze::app
