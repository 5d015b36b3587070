#include "app/updater/background_check.h"

#include "app/updater/log.h"
#include "ruze-platform/thread.h"

namespace ruze::app::updater {
namespace {

using namespace std::chrono_literals;

constexpr auto FIRST_CHECK_DELAY = 30s;
constexpr auto CHECK_INTERVAL = 6h;
constexpr auto RETRY_DELAY = 30min;
constexpr auto SLEEP_STEP = 1s;

void log_failed_apply(const Updater& updater) {
  const Result<UpdateClient> client = updater.update_manager(CHECK_TIMEOUT);
  if (!client) return;
  if (const auto error = client->last_error()) LOG.warn("the last update failed: {}", *error);
}

}  // namespace

void start_update_check(AppState& state) {
  // Before anything else can end the process: a few small files are read.
  log_failed_apply(Updater::instance());
  const Result<> started = platform::spawn_detached(
      "update-check",
      [shared = state.shared_from_this()] { update_check_loop(*shared, Updater::instance()); });
  if (!started) LOG.error("cannot start the update check thread: {}", started.error());
}

void update_check_loop(const AppState& state, Updater& updater) {
  const platform::Clock& clock = state.clock;
  platform::Instant due = clock.now() + FIRST_CHECK_DELAY;
  while (!state.shutting_down.requested()) {
    clock.sleep_for(SLEEP_STEP);
    if (clock.now() < due || updater.update_in_progress) continue;
    due = clock.now() + CHECK_INTERVAL;
    if (!state.settings.read()->auto_update) continue;

    const UpdateInfo info = updater.check();
    if (info.error == NOT_INSTALLED) {
      LOG.info(
          "update: this copy was not installed from a release package; "
          "background checks are off");
      return;
    }
    if (info.error) due = clock.now() + RETRY_DELAY;
    if (info.available) state.emit("update-available", json::to_text(info));
  }
}

}  // namespace ruze::app::updater
