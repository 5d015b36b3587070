/*
 * Runs tasks on GTK's main loop. Posted tasks and the end of the session, which comes as a Unix
 * signal, both pass through `run_task`, which keeps a panic from unwinding into GLib.
 */
#include "ruze-desktop/native/event_loop.h"

#include <glib-unix.h>

#include <csignal>
#include <cstdio>

#include "ruze-base/panic.h"
#include "ruze-desktop/native/linux/gtk_support.h"

namespace ruze::desktop {
namespace {

gboolean run_task(void* task) {
  (void)catch_panic("thread 'main'", *static_cast<Task*>(task));
  // Each source fires once. GLib then frees a posted task through `delete_task`; `end_session` is
  // static and stays.
  return G_SOURCE_REMOVE;
}

void delete_task(void* task) { delete static_cast<Task*>(task); }

}  // namespace

Result<> open_event_loop(std::string_view package_name, Task on_session_end) {
  g_set_prgname(std::string(package_name).c_str());
  // The tray, the hotkey and taking the focus need X11, which Wayland desktops offer as well.
  gdk_set_allowed_backends("x11,*");
  if (!gtk_init_check(nullptr, nullptr)) return fail("there is no display to open a window on");

  static Task end_session;
  end_session = std::move(on_session_end);
  for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
    g_unix_signal_add(signal, run_task, &end_session);
  }
  return {};
}

void post_to_main_thread(Task task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task(std::move(task)), delete_task);
}

void run_event_loop() {
  // `gtk_main` returns when something quits it, and this function must not.
  for (;;) gtk_main();
}

void show_error(std::string_view title, std::string_view text) {
  fmt::print(stderr, "{}: {}\n", title, text);
  // Without a display the text on stderr is all there is.
  if (!gdk_display_get_default()) return;
  const OwnedWidget dialog(gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                                  GTK_BUTTONS_OK, "%s", std::string(text).c_str()));
  gtk_window_set_title(GTK_WINDOW(dialog.get()), std::string(title).c_str());
  gtk_dialog_run(GTK_DIALOG(dialog.get()));
}

}  // namespace ruze::desktop
