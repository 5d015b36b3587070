#include <windows.h>

#include <cstring>

#include "ruze-desktop/native/services.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::desktop {
namespace {

// Other programs open the clipboard for moments at a time.
bool open_clipboard(HWND owner) {
  constexpr int TRIES = 10;
  constexpr DWORD PAUSE_MS = 25;
  for (int i = 0; i < TRIES; ++i) {
    if (OpenClipboard(owner)) return true;
    Sleep(PAUSE_MS);
  }
  return false;
}

Result<> replace_content(const std::wstring& text) {
  if (!EmptyClipboard()) return fail("EmptyClipboard failed");
  const size_t size = (text.size() + 1) * sizeof(wchar_t);
  std::unique_ptr<void, decltype(&GlobalFree)> block(GlobalAlloc(GMEM_MOVEABLE, size), GlobalFree);
  if (!block) return fail("GlobalAlloc failed");
  void* memory = GlobalLock(block.get());
  if (!memory) return fail("GlobalLock failed");
  std::memcpy(memory, text.c_str(), size);
  GlobalUnlock(block.get());
  if (!SetClipboardData(CF_UNICODETEXT, block.get())) return fail("SetClipboardData failed");
  std::ignore = block.release();  // now the clipboard's
  return {};
}

}  // namespace

Result<> write_clipboard(WindowHandle owner, std::string_view text) {
  const std::wstring wide = platform::to_wide(text);
  if (!open_clipboard(static_cast<HWND>(owner))) return fail("clipboard is busy");
  Result<> replaced = replace_content(wide);
  CloseClipboard();
  return replaced;
}

}  // namespace ruze::desktop
