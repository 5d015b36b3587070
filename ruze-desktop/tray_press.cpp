#include "ruze-desktop/tray_press.h"

namespace ruze::desktop {

bool was_in_front_at_press(bool focused, const std::optional<ActivationLoss>& last_loss,
                           platform::Instant pressed) {
  if (focused) return true;
  if (!last_loss || !last_loss->to_taskbar) return false;
  const platform::Duration apart = pressed - last_loss->when;
  return apart <= SAME_PRESS && apart >= -SAME_PRESS;
}

}  // namespace ruze::desktop
