/*
 * Hands the text to GTK's clipboard on the main thread; the caller waits, so the lambda may hold a
 * mere view of it.
 */
#include "ruze-desktop/native/linux/gtk_support.h"
#include "ruze-desktop/native/linux/main_thread.h"
#include "ruze-desktop/native/services.h"

namespace ruze::desktop {

Result<> write_clipboard(WindowHandle /*owner*/, std::string_view text) {
  run_on_main_thread([text] {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, std::string(text).c_str(), -1);
  });
  return {};
}

}  // namespace ruze::desktop
