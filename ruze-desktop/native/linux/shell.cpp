// Files open with the programs that the desktop has for their types, and the file manager is
// reached through its D-Bus interface. No path ever becomes part of a command line's text.
#include "ruze-desktop/native/linux/gtk_support.h"
#include "ruze-desktop/native/linux/main_thread.h"
#include "ruze-desktop/native/services.h"
#include "ruze-platform/file.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::desktop {
namespace {

constexpr uint32_t NO_ASSOCIATION = 31;  // as the Windows shell reports it

Result<std::string> address_of_existing(std::string_view path) {
  TRY(platform::file_info(path, platform::Links::Keep));
  const std::string native = TRY(platform::native_path(path));
  const Ref<GFile> file(g_file_new_for_path(native.c_str()));
  return OwnedText(g_file_get_uri(file.get())).get();
}

// Calls a method that takes a list of addresses. False when no file manager has answered.
bool ask_file_manager(const char* method, const Paths& paths) {
  std::vector<GVariant*> addresses;
  const Ref<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return false;
  for (const std::string& path : paths) {
    if (const auto address = address_of_existing(path)) {
      addresses.push_back(g_variant_new_string(address->c_str()));
    }
  }
  if (addresses.empty()) return false;
  GVariant* list = g_variant_new_array(nullptr, addresses.data(), addresses.size());
  const OwnedVariant answer(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", method, g_variant_new("(@ass)", list, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
  return answer != nullptr;
}

std::optional<std::string> run_folder_dialog(GtkWindow* owner, const std::string& title) {
  const Ref<GtkFileChooserNative> dialog(gtk_file_chooser_native_new(
      title.c_str(), owner, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr));
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get())) != GTK_RESPONSE_ACCEPT) {
    return std::nullopt;
  }
  const OwnedText folder(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog.get())));
  if (!folder) return std::nullopt;
  return platform::program_path(folder.get());
}

class FreeDesktopShell : public Shell {
 public:
  explicit FreeDesktopShell(GtkWindow* owner) : owner_(owner) {}

  Result<> open_path(std::string_view path) override {
    return open_address(TRY(address_of_existing(path)));
  }

  Result<> open_address(std::string_view url) override {
    if (g_app_info_launch_default_for_uri(std::string(url).c_str(), nullptr, nullptr)) return {};
    return fail(platform::os_error(NO_ASSOCIATION));
  }

  bool select_in_folder(std::string_view /*folder*/, const Paths& items) override {
    return ask_file_manager("ShowItems", items);
  }

  void start_file_manager(std::string_view item) override {
    (void)open_path(platform::parent_path(item));
  }

  bool open_properties_dialog(std::string_view path) override {
    return ask_file_manager("ShowItemProperties", {std::string(path)});
  }

  std::optional<std::string> choose_folder(std::string_view title) override {
    return run_on_main_thread([&] { return run_folder_dialog(owner_, std::string(title)); });
  }

  // Root would have another profile and no right to the user's display.
  Result<> start_elevated(std::string_view /*program*/, std::string_view /*argument*/) override {
    return fail(platform::os_error(platform::os_code::NotSupported));
  }

 private:
  GtkWindow* owner_;
};

}  // namespace

std::unique_ptr<Shell> enter_shell(WindowHandle dialog_owner) {
  return std::make_unique<FreeDesktopShell>(static_cast<GtkWindow*>(dialog_owner));
}

}  // namespace ruze::desktop
