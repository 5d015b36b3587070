#include "app/indexing/ticker.h"

#include "app/indexing/content_handoff.h"
#include "app/indexing/index_file.h"
#include "app/indexing/log.h"
#include "app/time_zone.h"
#include "ruze-base/panic.h"
#include "ruze-core/support/spare_blocks.h"

namespace ruze::app {
namespace {

using namespace std::chrono_literals;
using platform::Instant;

constexpr auto TICK = 100ms;
constexpr auto INDEX_READ_TRY = 20ms;
// Changes are announced once the index has been quiet for a while, or have waited long enough.
constexpr auto QUIET_PERIOD = 500ms;
constexpr auto LONGEST_DELAY = 2s;
constexpr auto STATUS_SPACING = 2s;
constexpr auto OFFSET_SPACING = 60s;
constexpr auto SAVE_SPACING = 600s;
constexpr auto SYNC_SPACING = 30s;
// Memory kept for searches goes back this long, or up to twice as long, after the last one.
constexpr auto SEARCH_MEMORY_SPACING = 60s;
constexpr auto PAUSE_AFTER_PANIC = 1s;

}  // namespace

Ticker::Ticker(AppState& state, uint64_t announced) : state_(state), last_generation_(announced) {
  last_change_ = last_status_ = last_offset_ = last_save_ = last_search_memory_look_ =
      state.clock.now();
}

void Ticker::run() {
  while (!state_.shutting_down.requested()) {
    state_.clock.sleep_for(TICK);
    if (catch_panic("ticker", [&] { tick(); })) continue;
    INDEXER_LOG.error("ticker iteration panicked");
    state_.clock.sleep_for(PAUSE_AFTER_PANIC);
  }
}

void Ticker::tick() {
  const Instant now = state_.clock.now();
  announce_changes(now);
  if (now - last_offset_ >= OFFSET_SPACING) {
    refresh_utc_offset();
    last_offset_ = now;
  }
  save_periodically(now);
  if (now - last_search_memory_look_ >= SEARCH_MEMORY_SPACING) {
    core::spare_blocks::let_go_if_unused();
    last_search_memory_look_ = now;
  }
  serve_content_sync(now);
  send_status(now);
}

void Ticker::announce_changes(Instant now) {
  auto index = state_.index.try_read_for(INDEX_READ_TRY);
  if (!index) return;
  const uint64_t generation = (*index)->generation();
  state_.total_entries = (*index)->live_entries();
  index.reset();

  if (std::exchange(last_generation_, generation) != generation) {
    last_change_ = now;
    if (!pending_since_) pending_since_ = now;
  }
  if (!pending_since_) return;
  if (now - last_change_ < QUIET_PERIOD && now - *pending_since_ < LONGEST_DELAY) return;
  pending_since_.reset();
  counts_changed_ = true;
  state_.emit_index_changed(generation);
}

void Ticker::save_periodically(Instant now) {
  if (now - last_save_ < SAVE_SPACING) return;
  last_save_ = now;
  const Result<bool> saved = save_index_now(state_);
  if (!saved) INDEXER_LOG.error("periodic index save failed: {}", saved.error());
}

// A sync that found nothing to do cost nothing, and so does not hold up the next one. On a first
// start that is the one before any drive has been scanned.
void Ticker::serve_content_sync(Instant now) {
  if (last_sync_ && now - *last_sync_ < SYNC_SPACING) return;
  if (state_.content_sync_requested.exchange(false) && content_candidates(state_)) last_sync_ = now;
}

void Ticker::send_status(Instant now) {
  if (now - last_status_ < STATUS_SPACING) return;
  if (counts_changed_) {
    state_.refresh_volume_status();
  } else if (!*state_.content_indexer.lock()) {
    return;
  }
  counts_changed_ = false;
  last_status_ = now;
  // Forced, for this may be the last word on the counts, and it has kept its own distance.
  state_.emit_status(Emit::Forced);
}

}  // namespace ruze::app
