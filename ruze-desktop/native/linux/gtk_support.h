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

}  // namespace ruze::desktop
