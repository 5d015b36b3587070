/*
 * Runs the system's hotkey listener on a thread of its own and learns over a channel whether the
 * hotkey was registered. `start_hotkey_thread` waits for that first answer, which is either the
 * function that stops the listener or an error, and wraps thread and function in a
 * `RunningHotkey`.
 */
#include "ruze-desktop/native/global_hotkey.h"

#include "ruze-base/channel.h"
#include "ruze-base/panic.h"
#include "ruze-platform/thread.h"

namespace ruze::desktop {
namespace {

// The first item is the thread's answer.
using Answers = Channel<Result<StopListening>>;

class RunningHotkey : public HotkeyThread {
 public:
  RunningHotkey(platform::Thread thread, StopListening stop)
      : thread_(std::move(thread)), stop_(std::move(stop)) {}
  ~RunningHotkey() override {
    // Joining first would wait for ever, as the thread listens until it is told to stop.
    stop_();
    (void)thread_.join();
  }

 private:
  platform::Thread thread_;
  StopListening stop_;
};

void run_hotkey_loop(std::string_view text, Hotkey hotkey, const std::function<void()>& on_press,
                     Answers& answers) {
  const Result<> listened = listen_for_hotkey(
      hotkey, [&](StopListening stop) { answers.send(std::move(stop)); }, on_press);
  // The answer has then been sent already, when the hotkey was registered.
  if (listened) return;
  answers.send(fail("hotkey {} is already used by another program (error {})", text,
                    listened.error().os_code()));
}

}  // namespace

Result<std::unique_ptr<HotkeyThread>> start_hotkey_thread(std::string_view text, Hotkey hotkey,
                                                          std::function<void()> on_press) {
  const auto answers = std::make_shared<Answers>();
  auto body = [name = std::string(text), hotkey, on_press = std::move(on_press), answers] {
    (void)catch_panic("hotkey thread", [&] { run_hotkey_loop(name, hotkey, on_press, *answers); });
    // Runs after a panic as well, so that `receive` ends empty-handed instead of waiting on.
    answers->close();
  };
  platform::Thread thread = TRY(with_context(platform::Thread::spawn("krv-hotkey", std::move(body)),
                                             "cannot start hotkey thread"));
  std::optional<Result<StopListening>> answer = answers->receive();
  if (!answer) return fail("hotkey thread ended unexpectedly");
  StopListening stop = TRY(std::move(*answer));
  return std::make_unique<RunningHotkey>(std::move(thread), std::move(stop));
}

}  // namespace ruze::desktop
