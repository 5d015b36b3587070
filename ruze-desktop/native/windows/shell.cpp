#include <shlobj.h>
// After <windows.h>, which it does not include itself.
#include <shellapi.h>

#include "ruze-desktop/native/services.h"
#include "ruze-desktop/native/windows/com.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::desktop {
namespace {

using platform::to_wide;

using ItemList = std::unique_ptr<ITEMIDLIST, decltype(&ILFree)>;

ItemList item_list(std::string_view path) {
  return {ILCreateFromPathW(to_wide(path).c_str()), ILFree};
}

// An empty text stands for none.
Result<> execute(std::string_view verb, std::string_view target, std::string_view parameters = {},
                 std::string_view folder = {}) {
  constexpr INT_PTR LAST_ERROR_CODE = 32;
  const auto or_none = [](const std::wstring& text) {
    return text.empty() ? nullptr : text.c_str();
  };
  const auto outcome = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, or_none(to_wide(verb)), to_wide(target).c_str(),
                    or_none(to_wide(parameters)), or_none(to_wide(folder)), SW_SHOWNORMAL));
  if (outcome > LAST_ERROR_CODE) return {};
  return fail(platform::os_error(outcome));
}

class WindowsShell : public Shell {
 public:
  explicit WindowsShell(HWND owner) : owner_(owner) {}
  WindowsShell(const WindowsShell&) = delete;
  WindowsShell& operator=(const WindowsShell&) = delete;
  ~WindowsShell() override {
    if (entered_apartment_) CoUninitialize();
  }

  Result<> open_path(std::string_view path) override {
    return execute({}, path, {}, platform::parent_path(path));
  }

  Result<> open_address(std::string_view url) override { return execute("open", url); }

  bool select_in_folder(std::string_view folder, const Paths& items) override {
    const ItemList parent = item_list(folder);
    if (!parent) return false;
    std::vector<ItemList> owned;
    std::vector<const ITEMIDLIST*> selection;
    for (const std::string& path : items) {
      if (const auto& item = owned.emplace_back(item_list(path))) selection.push_back(item.get());
    }
    return !selection.empty() && SUCCEEDED(SHOpenFolderAndSelectItems(
                                     parent.get(), selection.size(), selection.data(), 0));
  }

  void start_file_manager(std::string_view item) override {
    // NTFS allows a quote in a name, and with one the rest of the name would be read as options.
    if (item.contains('"')) return;
    // A bare name is looked for in the program's own folder and the working folder first. On a
    // remote desktop host GetWindowsDirectoryW may give a folder of the user's own.
    const auto windows = platform::read_wide_text(GetSystemWindowsDirectoryW);
    if (!windows) return;
    const std::string explorer = platform::join_path(platform::from_wide(*windows), "explorer.exe");
    (void)execute("open", explorer, fmt::format("/select,\"{}\"", item));
  }

  bool open_properties_dialog(std::string_view path) override {
    return SHObjectProperties(owner_, SHOP_FILEPATH, to_wide(path).c_str(), nullptr);
  }

  std::optional<std::string> choose_folder(std::string_view title) override {
    const std::wstring wide_title = to_wide(title);
    wchar_t name[MAX_PATH] = {}, path[2048] = {};
    BROWSEINFOW dialog{.hwndOwner = owner_,
                       .pszDisplayName = name,
                       .lpszTitle = wide_title.c_str(),
                       .ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE};
    const TaskMemory<ITEMIDLIST> item(SHBrowseForFolderW(&dialog));
    if (!item || !SHGetPathFromIDListW(item.get(), path) || !*path) return std::nullopt;
    return platform::from_wide(path);
  }

  Result<> start_elevated(std::string_view program, std::string_view argument) override {
    const std::wstring file = to_wide(program), parameters = to_wide(argument);
    SHELLEXECUTEINFOW start{.cbSize = sizeof start,
                            .fMask = SEE_MASK_NOASYNC,
                            .lpVerb = L"runas",
                            .lpFile = file.c_str(),
                            .lpParameters = parameters.c_str(),
                            .nShow = SW_SHOWNORMAL};
    if (!ShellExecuteExW(&start)) return fail(platform::last_os_error());
    return {};
  }

 private:
  HWND owner_;
  const bool entered_apartment_ = enter_single_threaded_apartment();
};

}  // namespace

std::unique_ptr<Shell> enter_shell(WindowHandle dialog_owner) {
  return std::make_unique<WindowsShell>(static_cast<HWND>(dialog_owner));
}

}  // namespace ruze::desktop
