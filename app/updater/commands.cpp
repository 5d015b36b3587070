#include "app/updater/commands.h"

#include "app/indexing/lifecycle.h"
#include "app/updater/log.h"
#include "app/updater/progress.h"
#include "app/updater/updater.h"
#include "ruze-base/panic.h"

namespace ruze::app::updater {
namespace {

void forward_update_progress(ProgressChannel& progress, const AppState& state) {
  for_each_percent(progress, [&](uint8_t percent) { state.emit_update_progress(percent); });
}

Result<> apply(AppState& state, Updater& updater) {
  const std::lock_guard lock(updater.check_lock);
  const UpdateClient client = TRY(updater.update_manager(DOWNLOAD_TIMEOUT));
  const Release release = TRY(updater.resolve_update(client));

  LOG.info("update: downloading {}", release.version.text());
  TRY(download_with_listener(client, release, [&](ProgressChannel& progress) {
    forward_update_progress(progress, state);
  }));
  state.emit_update_progress(100);

  TRY(client.apply_after_exit(release, Restart::Yes));
  LOG.info("update: restarting into {}", release.version.text());
  shutdown(state);
  log::flush();
  return {};
}

}  // namespace

Result<UpdateInfo> check_update(const AppState& /*state*/) {
  return with_context(catch_panic("check_update", [] { return Updater::instance().check(); }),
                      "task failed");
}

Result<> apply_update(AppState& state) { return install_update(state, Updater::instance()); }

Result<> install_update(AppState& state, Updater& updater) {
  if (updater.update_in_progress.exchange(true)) return fail("update already in progress");

  const auto ended = catch_panic("apply_update", [&] { return apply(state, updater); });
  const Result<> applied = ended ? *ended : fail(ended.error().context("task failed"));
  if (!applied) {
    LOG.error("update failed: {}", applied.error());
    updater.update_in_progress = false;
    return fail(applied.error());
  }
  if (const auto desktop = state.app_handle()) desktop->request_exit(0);
  return {};
}

}  // namespace ruze::app::updater
