// How a second start reaches the window of the running instance. Main thread only.
#pragma once

#include <functional>

namespace ruze::desktop {

// From now on `activate_running_instance` in another process calls `handler`; null ends that.
void on_activation_request(std::function<void()> handler);

}  // namespace ruze::desktop
