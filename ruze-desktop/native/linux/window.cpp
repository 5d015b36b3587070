#include "ruze-desktop/native/window.h"

#include <gdk/gdkx.h>

#include "ruze-desktop/native/linux/activation.h"
#include "ruze-desktop/native/linux/webview.h"
#include "ruze-platform/path.h"

namespace ruze::desktop {
namespace {

class GtkMainWindow : public Window {
 public:
  GtkMainWindow(const AppContext& context, const std::string& profile_folder, Handlers handlers)
      : on_close_request_(std::move(handlers.on_close_request)),
        webview_(context, profile_folder, std::move(handlers.on_message)),
        widget_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
    gtk_window_set_default_icon(load_image(context.icon_png).get());
    gtk_window_set_title(window(), std::string(context.title).c_str());
    gtk_window_set_default_size(window(), context.size.width, context.size.height);
    gtk_window_set_position(window(), GTK_WIN_POS_CENTER);
    gtk_widget_set_size_request(webview_.widget(), context.minimum_size.width,
                                context.minimum_size.height);
    gtk_container_add(GTK_CONTAINER(window()), webview_.widget());

    connect(window(), "delete-event", this,
            [](GtkWidget*, GdkEvent*, GtkMainWindow* self) -> gboolean {
              self->on_close_request_();
              return GDK_EVENT_STOP;
            });
    on_activation_request([this] {
      show();
      set_focus();
    });
    gtk_widget_show_all(widget_.get());
    gtk_widget_grab_focus(webview_.widget());
  }

  ~GtkMainWindow() override {
    on_activation_request(nullptr);
    // Without a clipboard manager to take it over, copied text would end with this process.
    gtk_clipboard_store(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    widget_.reset();
    gdk_display_flush(gdk_display_get_default());
  }

  void show() override { gtk_widget_show(widget_.get()); }

  void hide() override {
    // A window manager forgets where a hidden window stood.
    int x = 0, y = 0;
    gtk_window_get_position(window(), &x, &y);
    gtk_widget_hide(widget_.get());
    gtk_window_move(window(), x, y);
  }

  void unminimize() override { gtk_window_deiconify(window()); }

  void set_focus() override {
    // With an older time, the window manager would take this for stealing the focus.
    const uint32_t now =
        GDK_IS_X11_WINDOW(surface()) ? gdk_x11_get_server_time(surface()) : GDK_CURRENT_TIME;
    gtk_window_present_with_time(window(), now);
  }

  bool is_visible() const override { return gtk_widget_get_visible(widget_.get()); }

  bool is_minimized() const override {
    return (gdk_window_get_state(surface()) & GDK_WINDOW_STATE_ICONIFIED) != 0;
  }

  bool is_focused() const override { return is_active(window()); }

  void send_to_page(const std::string& message) override { webview_.send_to_page(message); }
  WindowHandle handle() const override { return window(); }

 private:
  GtkWindow* window() const { return GTK_WINDOW(widget_.get()); }
  GdkWindow* surface() const { return gtk_widget_get_window(widget_.get()); }

  const std::function<void()> on_close_request_;
  Webview webview_;
  OwnedWidget widget_;
};

}  // namespace

Result<std::unique_ptr<Window>> Window::create(const AppContext& context,
                                               std::string_view profile_folder, Handlers handlers) {
  const std::string folder = TRY(platform::native_path(profile_folder));
  return std::make_unique<GtkMainWindow>(context, folder, std::move(handlers));
}

}  // namespace ruze::desktop
