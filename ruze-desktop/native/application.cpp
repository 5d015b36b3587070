/*
 * Brings work for the window, the tray and the handlers onto the main thread as tasks. Window and
 * tray callbacks, hotkey presses and messages to the page go through `post`, which drops them once
 * `exit` has set `exiting_`. A message from the page is parsed, handed to `on_command` and
 * answered through a `Reply` that leads back to the page. Clipboard and shell calls start on the
 * caller's thread and need just the window's handle, so `open_window` has to come first.
 */
#include "ruze-desktop/native/application.h"

#include <nlohmann/json.hpp>

#include "ruze-base/json/reader.h"
#include "ruze-base/panic.h"
#include "ruze-desktop/bridge.h"
#include "ruze-desktop/log.h"
#include "ruze-desktop/native/event_loop.h"
#include "ruze-desktop/native/global_hotkey.h"
#include "ruze-desktop/native/services.h"

namespace ruze::desktop {

Application::Application(AppContext context, Handlers handlers)
    : context_(std::move(context)), handlers_(std::move(handlers)) {}

Result<> Application::open_window(std::string_view profile_folder) {
  TRY(open_event_loop(context_.package_name, [this] { exit(0); }));
  // Each becomes a task: a panic must not unwind through the system code that reported the event.
  Window::Handlers handlers{
      .on_close_request = [this] { post([this] { handlers_.on_close_request(*this); }); },
      .on_message =
          [this](std::string_view message) {
            // The task runs after this callback has returned, when the view may no longer hold, so
            // it takes a copy.
            post([this, copy = std::string(message)] { receive_from_page(copy); });
          },
      .on_failure =
          [this](const Error& error) {
            post([this, error] { handlers_.on_window_failure(*this, error); });
          },
  };
  window_ = TRY(Window::create(context_, profile_folder, std::move(handlers)));
  // Kept apart from `window_`, which `exit` resets on the main thread, so that other threads can
  // read the handle without touching that pointer.
  window_handle_ = window_->handle();
  return {};
}

Result<> Application::add_tray(std::vector<MenuItem> menu, Tray::OnClick on_click) {
  for (MenuItem& item : menu) {
    // The old handler moves into the closure before the closure takes its place. Each click posts
    // a copy, so the item can be chosen again.
    item.on_chosen = [this, handler = std::move(item.on_chosen)] { post(handler); };
  }
  Tray::OnClick click_task = [this, on_click = std::move(on_click)](bool window_was_in_front) {
    post([on_click, window_was_in_front] { on_click(window_was_in_front); });
  };
  tray_ = TRY(Tray::create(context_, window_handle_, std::move(menu), std::move(click_task)));
  return {};
}

void Application::run() { run_event_loop(); }

void Application::post(std::move_only_function<void()> task) {
  post_to_main_thread([this, task = std::move(task)]() mutable {
    // Read when the task runs, not when it is posted, so tasks already queued are dropped too.
    // `send_to_page` counts on this: its task uses `window_`, which is null after `exit`.
    if (!exiting_) task();
  });
}

void Application::send_to_page(std::string message) {
  post([this, message = std::move(message)] { window_->send_to_page(message); });
}

void Application::receive_from_page(std::string_view message) {
  const std::optional<bridge::Call> call = bridge::parse_call(message);
  if (!call) return;
  Reply reply = [this, id = call->id](const Result<std::string>& outcome) {
    send_to_page(bridge::reply_message(id, outcome));
  };
  if (const Result<json::Value> args = json::parse(call->arguments)) {
    // `call` and `args` end with this function, so a handler that replies later has to copy what
    // it needs of them.
    handlers_.on_command(call->command, *args, std::move(reply));
  } else {
    reply(fail("invalid args for command `{}`: {}", call->command, args.error()));
  }
}

void Application::exit(int exit_code) {
  // Set before the teardown, so queued tasks are dropped from here on and a second call does
  // nothing.
  if (std::exchange(exiting_, true)) return;
  // Saving takes a moment, which nobody should spend looking at a frozen window.
  tray_.reset();
  window_.reset();
  handlers_.on_exit(exit_code);
}

void Application::emit(std::string_view event, std::string_view payload) {
  send_to_page(bridge::event_message(event, payload));
}

void Application::request_exit(int exit_code) {
  post([this, exit_code] { exit(exit_code); });
}

Result<std::unique_ptr<HotkeyThread>> Application::register_hotkey(std::string_view text,
                                                                   Hotkey hotkey) {
  const auto handle_press = [this] {
    const Result<> handled = catch_panic("hotkey handler", [this] { handlers_.on_hotkey(*this); });
    if (!handled) LOG.error("hotkey handler panicked");
  };
  return start_hotkey_thread(text, hotkey, [this, handle_press] { post(handle_press); });
}

Result<> Application::set_clipboard_text(std::string_view text) {
  return write_clipboard(window_handle_, text);
}

Result<> Application::open_paths(const Paths& paths) {
  // The shell object lasts until the end of this statement, so each action enters the shell anew
  // on its caller's thread.
  return desktop::open_paths(*enter_shell(window_handle_), paths);
}

Result<> Application::reveal_in_explorer(const Paths& paths) {
  return desktop::reveal_in_explorer(*enter_shell(window_handle_), paths);
}

Result<> Application::show_properties(const Paths& paths) {
  return desktop::show_properties(*enter_shell(window_handle_), paths);
}

std::optional<std::string> Application::browse_for_folder() {
  return desktop::browse_for_folder(*enter_shell(window_handle_));
}

Result<> Application::open_url(std::string_view url) {
  return desktop::open_url(*enter_shell(window_handle_), url);
}

Result<> Application::relaunch_elevated() {
  return desktop::relaunch_elevated(*enter_shell(window_handle_));
}

}  // namespace ruze::desktop
