// The application's icon in the notification area, for as long as the object lives. Main thread
// only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ruze-base/result.h"
#include "ruze-desktop/app_context.h"
#include "ruze-platform/clock.h"

namespace ruze::desktop {

struct MenuItem {
  std::string text;
  std::function<void()> on_chosen;
};

class Tray {
 public:
  // Told when the left button was pressed, once it has been released.
  using OnClick = std::function<void(platform::Instant pressed)>;

  // The tooltip is the application's title. The right button opens the menu, and the left one calls
  // `on_click`. The system calls the handlers, so they must not panic.
  static Result<std::unique_ptr<Tray>> create(const AppContext& context, std::vector<MenuItem> menu,
                                              OnClick on_click);
  virtual ~Tray() = default;
};

}  // namespace ruze::desktop
