// What the window does when the runtime reports that the page's process has failed. A page whose
// process ended is loaded again, and so is one that stays hung over several reports, which come
// every few seconds for as long as it does not answer; reports further apart than that come from
// separate busy moments and start the count again. A page that fails again and again within a
// minute is given up, and the webview is made again as after its browser process ended: once in
// the program's life, apart from the one new start kept for the browser. Main thread only.
#pragma once

#include <chrono>
#include <deque>

#include "ruze-platform/clock.h"

namespace ruze::desktop {

// Reports of a hung page in a row, the last of which has it loaded again.
inline constexpr int HUNG_REPORTS_BEFORE_RELOAD = 3;
// A report later than this after the one before it is the first of a new count.
inline constexpr platform::Duration HUNG_REPORTS_GAP = std::chrono::seconds(10);
// Losses of the page (an ended process, or a reload of a hung one) within `LOSSES_WINDOW`, the last
// of which gives the page up.
inline constexpr int LOSSES_BEFORE_GIVING_UP = 3;
inline constexpr platform::Duration LOSSES_WINDOW = std::chrono::minutes(1);

class PageRecovery {
 public:
  enum class Action {
    Wait,
    Reload,
    // Make the webview again, as when the browser process has ended.
    StartAgain,
  };

  Action on_render_exit(platform::Instant now);
  Action on_unresponsive(platform::Instant now);
  // The page has sent a message: it answers again.
  void on_page_alive() { hung_reports_ = 0; }
  // A new webview starts with a clean slate.
  void on_started_again();

 private:
  Action lose_page(platform::Instant now);

  int hung_reports_ = 0;
  platform::Instant last_hung_report_{};
  // Within the last window, oldest first.
  std::deque<platform::Instant> losses_;
};

}  // namespace ruze::desktop
