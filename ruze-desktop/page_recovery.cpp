#include "ruze-desktop/page_recovery.h"

namespace ruze::desktop {

PageRecovery::Action PageRecovery::on_render_exit(platform::Instant now) { return lose_page(now); }

PageRecovery::Action PageRecovery::on_unresponsive(platform::Instant now) {
  if (hung_reports_ > 0 && now - last_hung_report_ > HUNG_REPORTS_GAP) hung_reports_ = 0;
  last_hung_report_ = now;
  if (++hung_reports_ < HUNG_REPORTS_BEFORE_RELOAD) return Action::Wait;
  return lose_page(now);
}

void PageRecovery::on_started_again() {
  hung_reports_ = 0;
  losses_.clear();
}

PageRecovery::Action PageRecovery::lose_page(platform::Instant now) {
  hung_reports_ = 0;
  while (!losses_.empty() && now - losses_.front() >= LOSSES_WINDOW) losses_.pop_front();
  losses_.push_back(now);
  if (std::ssize(losses_) < LOSSES_BEFORE_GIVING_UP) return Action::Reload;
  losses_.clear();
  return Action::StartAgain;
}

}  // namespace ruze::desktop
