// The application's icon in the notification area, for as long as the object lives. Main thread
// only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ruze-base/result.h"
#include "ruze-desktop/app_context.h"
#include "ruze-desktop/native/window.h"

namespace ruze::desktop {

struct MenuItem {
  std::string text;
  std::function<void()> on_chosen;
};

class Tray {
 public:
  // Told of a click with the left button, or of Enter or Space on the icon, and whether `window`
  // was in front as the user saw it at the press.
  using OnClick = std::function<void(bool window_was_in_front)>;

  // The tooltip is the application's title. The right button or the menu key opens the menu. The
  // system calls the handlers, so they must not panic. When the notification area is not there
  // yet, the icon appears once it is: only a failure to make the icon's own window is an error.
  static Result<std::unique_ptr<Tray>> create(const AppContext& context, WindowHandle window,
                                              std::vector<MenuItem> menu, OnClick on_click);
  virtual ~Tray() = default;
};

}  // namespace ruze::desktop
