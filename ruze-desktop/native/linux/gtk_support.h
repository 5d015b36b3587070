// GLib's references, memory and signals in C++ terms.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string_view>

namespace ruze::desktop {

template <auto release>
struct ReleaseWith {
  void operator()(auto* pointer) const { release(pointer); }
};

template <class T>
using Ref = std::unique_ptr<T, ReleaseWith<g_object_unref>>;
using OwnedText = std::unique_ptr<char, ReleaseWith<g_free>>;
using OwnedWidget = std::unique_ptr<GtkWidget, ReleaseWith<gtk_widget_destroy>>;
using OwnedVariant = std::unique_ptr<GVariant, ReleaseWith<g_variant_unref>>;

// Calls `handler(arguments..., data)` for a signal. It is a lambda that captures nothing.
template <class Handler>
void connect(void* sender, const char* signal, void* data, Handler handler) {
  g_signal_connect_data(sender, signal, reinterpret_cast<GCallback>(+handler), data, nullptr,
                        GConnectFlags{});
}

// Null when the bytes are no image.
inline Ref<GdkPixbuf> load_image(std::string_view bytes) {
  const Ref<GInputStream> stream(
      g_memory_input_stream_new_from_data(bytes.data(), std::ssize(bytes), nullptr));
  return Ref<GdkPixbuf>(gdk_pixbuf_new_from_stream(stream.get(), nullptr, nullptr));
}

// Whether the window has the keyboard, or the window manager says it is the active one: while the
// hotkey is down its grab has the keyboard, and only the window manager still knows.
inline bool is_active(GtkWindow* window) {
  if (gtk_window_is_active(window)) return true;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  const Ref<GdkWindow> active(gdk_screen_get_active_window(gtk_window_get_screen(window)));
  G_GNUC_END_IGNORE_DEPRECATIONS
  return active && active.get() == gtk_widget_get_window(GTK_WIDGET(window));
}

}  // namespace ruze::desktop
