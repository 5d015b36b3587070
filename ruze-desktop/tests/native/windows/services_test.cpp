// The clipboard and the shell as Windows has them.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "ruze-desktop/native/services.h"
#include "ruze-platform/windows/wide.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"

namespace ruze::desktop {
namespace {

using namespace std::chrono_literals;

std::string clipboard_text() {
  if (!OpenClipboard(nullptr)) return "(cannot open)";
  std::string text = "(no text)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = platform::from_wide(static_cast<const wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

TEST(Clipboard, TakesTheTextAsUnicode) {
  for (const std::string text : {"D:\\ąžuolas 🌳.txt\r\nE:\\b", ""}) {
    test::ok(write_clipboard(nullptr, text));
    EXPECT_EQ(clipboard_text(), text);
  }
}

TEST(Clipboard, WaitsAMomentForAnotherProgramAndThenGivesUp) {
  test::ok(write_clipboard(nullptr, "before"));
  // Not std::latch: MinGW's GCC 12 loses its wake-ups.
  std::promise<void> opened, done;
  const std::future<void> is_open = opened.get_future(), let_go = done.get_future();
  std::jthread other([&] {
    // Of two openers without a window, Windows takes the second for the first one again.
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    OpenClipboard(window);
    opened.set_value();
    let_go.wait();
    CloseClipboard();
    DestroyWindow(window);
  });
  is_open.wait();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(test::error_of(write_clipboard(nullptr, "after")), "clipboard is busy");
  // Ten tries, each followed by a pause.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
  done.set_value();
  other.join();
  EXPECT_EQ(clipboard_text(), "before");
}

TEST(WindowsShell, OpensAFileWithItsProgramInItsOwnFolder) {
  const test::TempDir dir;
  const std::string script = dir.write("run.cmd", "@echo opened> opened.txt\r\n");
  const auto shell = enter_shell(nullptr);
  test::ok(open_paths(*shell, {script}));
  EXPECT_TRUE(test::eventually([&] { return dir.has("opened.txt"); }));

  const std::string missing = dir / "gone.txt";
  EXPECT_EQ(test::error_of(open_paths(*shell, {missing, script})),
            "cannot open " + missing + " (error 2)");
}

TEST(WindowsShell, StartsTheExplorerOfTheWindowsFolderOnTheItemsFolder) {
  const test::TempDir dir;
  const std::string item = dir.write(R"(Vardas ąžuolas\a.txt)");
  enter_shell(nullptr)->start_file_manager(item);
  HWND window = nullptr;
  EXPECT_TRUE(test::eventually([&] {
    window = FindWindowW(nullptr, L"Vardas ąžuolas");
    return window != nullptr;
  }));
  PostMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace
}  // namespace ruze::desktop
