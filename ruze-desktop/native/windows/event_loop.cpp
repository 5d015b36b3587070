#include "ruze-desktop/native/event_loop.h"

#include <atomic>

#include "ruze-base/channel.h"
#include "ruze-base/panic.h"
#include "ruze-desktop/native/windows/com.h"
#include "ruze-desktop/native/windows/messages.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::desktop {
namespace {

// Tasks arrive as messages of a window, since those also get through while a menu is open or the
// main window is being dragged.
class TaskWindow : public MessageWindow {
 public:
  Result<> open(std::string_view package_name, Task on_session_end) {
    on_session_end_ = std::move(on_session_end);
    return create_window(platform::to_wide(package_name) + L"-tasks");
  }

  void post(Task task) {
    tasks_.send(std::move(task));
    if (started_) wake();
  }

  void start() {
    started_ = true;
    wake();
  }

 private:
  static constexpr UINT RUN_TASKS = WM_APP;

  void wake() { PostMessageW(window(), RUN_TASKS, 0, 0); }

  std::optional<LRESULT> on_message(UINT message, WPARAM word, LPARAM) override {
    // Windows may end the process as soon as this message is answered.
    if (message == WM_ENDSESSION && word) on_session_end_();
    if (message != RUN_TASKS) return std::nullopt;
    while (std::optional<Task> task = tasks_.try_receive()) {
      (void)catch_panic("thread 'main'", *task);
    }
    return 0;
  }

  Channel<Task> tasks_;
  std::atomic<bool> started_ = false;
  Task on_session_end_;
};

// Never destroyed: other threads may post until the process ends.
TaskWindow& task_window() {
  static auto* const window = new TaskWindow;
  return *window;
}

}  // namespace

Result<> open_event_loop(std::string_view package_name, Task on_session_end) {
  if (!enter_single_threaded_apartment()) return fail("COM cannot be initialised");
  return task_window().open(package_name, std::move(on_session_end));
}

void post_to_main_thread(Task task) { task_window().post(std::move(task)); }

void run_event_loop() {
  task_window().start();
  for (;;) dispatch_next_message();
}

void show_error(std::string_view title, std::string_view text) {
  MessageBoxW(nullptr, platform::to_wide(text).c_str(), platform::to_wide(title).c_str(),
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace ruze::desktop
