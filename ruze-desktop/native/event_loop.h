// The loop that owns the main thread, and the way onto that thread from the others.
#pragma once

#include <functional>
#include <string_view>

#include "ruze-base/result.h"

namespace ruze::desktop {

using Task = std::move_only_function<void()>;

// Connects to the desktop. Call it on the main thread, before anything else of this folder.
// `on_session_end` runs there when the system wants the process to end, and must not return.
Result<> open_event_loop(std::string_view package_name, Task on_session_end);

// Any thread. Tasks run in the order of the calls, none before the loop does. A task's panic ends
// that task alone.
void post_to_main_thread(Task task);

[[noreturn]] void run_event_loop();

// Tells the user of a failure and waits until that has been seen. Main thread; it works even when
// `open_event_loop` has failed.
void show_error(std::string_view title, std::string_view text);

}  // namespace ruze::desktop
