// Everything that happens on a schedule, looked at ten times a second: telling the page of changes,
// saving the index, syncing the content index, giving back the memory that searches no longer use.
// It belongs to one thread.
#pragma once

#include <optional>

#include "app/state/state.h"

namespace ruze::app {

class Ticker {
 public:
  // `announced` is the index generation that the page has been told of.
  Ticker(AppState& state, uint64_t announced);

  // Until the application shuts down.
  void run();
  void tick();

 private:
  void announce_changes(platform::Instant now);
  void save_periodically(platform::Instant now);
  void serve_content_sync(platform::Instant now);
  void send_status(platform::Instant now);

  AppState& state_;
  uint64_t last_generation_;
  std::optional<platform::Instant> pending_since_;  // the first change not yet announced
  bool counts_changed_ = false;                     // since the last status sent from here
  platform::Instant last_change_, last_status_, last_offset_, last_save_, last_search_memory_look_;
  std::optional<platform::Instant> last_sync_;
};

}  // namespace ruze::app
