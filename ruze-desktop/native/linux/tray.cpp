#include "ruze-desktop/native/tray.h"

#include "ruze-desktop/native/linux/gtk_support.h"

// The status icon is deprecated, but GTK 3 has no other, and none other tells of a left click.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace ruze::desktop {
namespace {

class StatusIcon : public Tray {
 public:
  StatusIcon(const AppContext& context, WindowHandle window, std::vector<MenuItem> items,
             OnClick on_click)
      : window_(GTK_WINDOW(window)),
        items_(std::move(items)),
        on_click_(std::move(on_click)),
        menu_(gtk_menu_new()),
        icon_(gtk_status_icon_new_from_pixbuf(load_image(context.icon_png).get())) {
    for (MenuItem& item : items_) add_to_menu(item);
    gtk_status_icon_set_tooltip_text(icon_.get(), std::string(context.title).c_str());
    connect(icon_.get(), "button-release-event", this,
            [](GtkStatusIcon*, GdkEventButton* event, StatusIcon* self) -> gboolean {
              // Pressing an icon in an X11 notification area leaves the activation where it was.
              if (event->button == GDK_BUTTON_PRIMARY) self->on_click_(is_active(self->window_));
              return GDK_EVENT_PROPAGATE;
            });
    connect(icon_.get(), "popup-menu", menu_.get(),
            [](GtkStatusIcon* icon, unsigned button, unsigned time, GtkMenu* menu) {
              gtk_menu_popup(menu, nullptr, nullptr, gtk_status_icon_position_menu, icon, button,
                             time);
            });
  }

 private:
  void add_to_menu(MenuItem& item) {
    GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
    connect(entry, "activate", &item, [](GtkMenuItem*, MenuItem* chosen) { chosen->on_chosen(); });
    gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), entry);
    gtk_widget_show(entry);
  }

  GtkWindow* const window_;
  std::vector<MenuItem> items_;
  const OnClick on_click_;
  OwnedWidget menu_;
  Ref<GtkStatusIcon> icon_;
};

}  // namespace

Result<std::unique_ptr<Tray>> Tray::create(const AppContext& context, WindowHandle window,
                                           std::vector<MenuItem> menu, OnClick on_click) {
  return std::make_unique<StatusIcon>(context, window, std::move(menu), std::move(on_click));
}

}  // namespace ruze::desktop

G_GNUC_END_IGNORE_DEPRECATIONS
