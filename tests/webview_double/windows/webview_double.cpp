// A stand-in for WebView2Loader.dll and the runtime behind it, as the program sees them through the
// loader's one export. It plays a page: once the program has navigated, it asks for assets, tries
// to leave the site, sends commands from the page's origin and from another one, resizes the window
// and finally closes it. Everything that the program does to it goes, one line each, into
// webview-transcript.txt beside this library. It uses the tray icon as Windows tells of it in
// version 4, where the press of an icon makes the shell's window the foreground one first: a click
// from the taskbar twice, with an always-on-top window beside ours and an overlay that lets the
// mouse through over it, then from the overflow of hidden icons, opened a while before, then
// Enter, then a click from the overflow over another program's window, and it opens the tray's menu
// once at the icon and closes it with Escape. It sits between the program and Shell_NotifyIconW and
// writes down those calls too, and between the program and ChangeWindowMessageFilterEx, to write
// down which registered messages that reach the main window an elevated instance would hear from
// another start. Files beside it change what it does:
//
//   no-runtime        it answers as a loader does when the runtime is not installed
//   refuse-tray-icon  the first two tries to add the tray icon fail, and the first one is followed
//                     by the message that the taskbar was made again
//   quit-from-tray    it ends the program through the tray's menu once the window has been closed
//                     to the tray
//   hold-environment  the environment, or the controller, never comes
//   hold-controller
//   wait-environment  the environment comes once a file environment-go is there too; the page is
//                     not played, but the user turns to the taskbar as soon as it loads, and the
//                     transcript tells when the window comes in front again
//   fail-render       once the page has answered its first call, its process ends, one time; with
//                     the text "always", at every start of the page, and with "in the first
//                     webview", at every start until the webview is made again
//   hang-render       once the page has answered its first call, its process is reported hung,
//                     again and again until the page is loaded again
//   fail-browser      the same for the browser process, which closes the webview; with the text
//                     "always" it ends after every start of the page, with "for good" the runtime
//                     cannot be started after that, and with "in the second webview" it ends at
//                     the first start of the page in the webview made again
//
// Test equipment, never shipped.
#include <windows.h>
// After <windows.h>, which they need.
#include <objidl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- the transcript --------------------------------------------------------------------------

HMODULE this_library() {
  HMODULE self = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&this_library), &self);
  return self;
}

std::wstring folder_of_this_library() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(this_library(), path, MAX_PATH);
  PathRemoveFileSpecW(path);
  return path;
}

std::string utf8(const wchar_t* text) {
  if (!text) return "(null)";
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(size > 0 ? size - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
  return result;
}

std::wstring wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring result(size > 0 ? size - 1 : 0, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), size);
  return result;
}

std::wstring beside_this_library_path(const wchar_t* name) {
  return folder_of_this_library() + L"\\" + name;
}

bool beside_this_library(const wchar_t* name) {
  return GetFileAttributesW(beside_this_library_path(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The text of such a file; empty when there is none.
std::string read_beside_this_library(const wchar_t* name) {
  std::string text;
  if (FILE* file = _wfopen(beside_this_library_path(name).c_str(), L"rb")) {
    char buffer[256];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      text.append(buffer, read);
    }
    std::fclose(file);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// Written at once, so that the transcript is whole however the process ends.
void note(const std::string& line) {
  const std::wstring path = beside_this_library_path(L"webview-transcript.txt");
  if (FILE* file = _wfopen(path.c_str(), L"ab")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

wchar_t* task_text(const std::string& text) {
  const std::wstring value = wide(text);
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((value.size() + 1) * sizeof(wchar_t)));
  wcscpy(copy, value.c_str());
  return copy;
}

// ---- COM objects of our own ------------------------------------------------------------------

// An object as the runtime lays it out: its table of methods, numbered by slot, then its data.
// They live until the process ends: references are counted by nobody.
using Slot = void*;

struct Object {
  const Slot* table;
};

HRESULT STDMETHODCALLTYPE not_implemented(Object*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE query_interface(Object*, REFIID, void** object) {
  *object = nullptr;
  return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE add_ref(Object*) { return 2; }
ULONG STDMETHODCALLTYPE release(Object*) { return 1; }

template <class Function>
Slot method(Function* function) {
  return reinterpret_cast<Slot>(function);
}

// Slots 0 to 2 are IUnknown's; the others that are not given answer E_NOTIMPL.
template <size_t Size>
struct Table {
  std::array<Slot, Size> slots;
  Table(std::initializer_list<std::pair<size_t, Slot>> methods) {
    slots.fill(method(not_implemented));
    slots[0] = method(query_interface);
    slots[1] = method(add_ref);
    slots[2] = method(release);
    for (const auto& [slot, function] : methods) slots[slot] = function;
  }
};

// Calls the one method, in slot 3, of a handler that the program gave us.
template <class... Args>
HRESULT invoke(IUnknown* handler, Args... args) {
  using Invoke = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, Args...);
  const Slot* table = *reinterpret_cast<const Slot* const*>(handler);
  return reinterpret_cast<Invoke>(table[3])(handler, args...);
}

IUnknown* as_unknown(Object* object) { return reinterpret_cast<IUnknown*>(object); }

HRESULT keep(IUnknown*& slot, IUnknown* handler, int64_t* token) {
  handler->AddRef();
  slot = handler;
  *token = 1;
  return S_OK;
}

// Runs on the window's thread, from its message loop, as the runtime's events do.
std::deque<std::function<void()>> steps;

void CALLBACK run_next_step(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (steps.empty()) return;
  auto step = std::move(steps.front());
  steps.pop_front();
  step();
  if (!steps.empty()) SetTimer(nullptr, 0, 50, run_next_step);
}

void start_steps() { SetTimer(nullptr, 0, 50, run_next_step); }

struct Response : Object {
  int status = 0;
  std::string reason, headers, body;
};
const Table<3> RESPONSE({});
Response* new_response() { return new Response{{RESPONSE.slots.data()}}; }

// The argument objects of the events: each offers the page's address as its first method.
struct EventArgs : Object {
  std::string uri;
  std::string text;              // of a message
  EventArgs* request = nullptr;  // of a resource event
  Object* response = nullptr;    // to a request
  bool decided = false;          // a navigation cancelled, a new window handled
};

HRESULT STDMETHODCALLTYPE get_uri(EventArgs* self, wchar_t** value) {
  *value = task_text(self->uri);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE decide(EventArgs* self, BOOL value) {
  self->decided = value;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE get_request(EventArgs* self, EventArgs** value) {
  *value = self->request;
  return S_OK;
}

const Table<4> REQUEST({{3, method(get_uri)}});
const Table<6> RESOURCE_ARGS({
    {3, method(get_request)},
    {5, method(+[](EventArgs* self, Object* response) -> HRESULT {
       self->response = response;
       return S_OK;
     })},
});
const Table<6> MESSAGE_ARGS({
    {3, method(get_uri)},  // the source
    {5, method(+[](EventArgs* self, wchar_t** value) -> HRESULT {
       *value = task_text(self->text);
       return S_OK;
     })},
});
const Table<9> NAVIGATION_ARGS({{3, method(get_uri)}, {8, method(decide)}});

// COREWEBVIEW2_PROCESS_FAILED_KIND
enum class Failure : int32_t { Browser = 0, Render = 1, Unresponsive = 2 };

struct ProcessFailedArgs : Object {
  Failure kind;
};
const Table<4> PROCESS_FAILED_ARGS({
    {3, method(+[](ProcessFailedArgs* self, int32_t* kind) -> HRESULT {
       *kind = static_cast<int32_t>(self->kind);
       return S_OK;
     })},
});
const Table<7> NEW_WINDOW_ARGS({{3, method(get_uri)}, {6, method(decide)}});

template <size_t Size>
EventArgs event_args(const Table<Size>& table, std::string uri, std::string text = {}) {
  return {{table.slots.data()}, std::move(uri), std::move(text)};
}

template <const char* name>
HRESULT STDMETHODCALLTYPE set(Object*, BOOL on) {
  note(std::string("setting ") + name + " " + (on ? "on" : "off"));
  return S_OK;
}

constexpr char SCRIPTS[] = "scripts", MESSAGES[] = "messages", STATUS_BAR[] = "status bar",
               DEV_TOOLS[] = "dev tools", ZOOM[] = "zoom";
const Table<19> SETTINGS({
    {4, method(set<SCRIPTS>)},
    {6, method(set<MESSAGES>)},
    {10, method(set<STATUS_BAR>)},
    {12, method(set<DEV_TOOLS>)},
    {18, method(set<ZOOM>)},
});
Object settings{SETTINGS.slots.data()};

struct WebView : Object {
  IUnknown* on_navigation = nullptr;
  IUnknown* on_message = nullptr;
  IUnknown* on_new_window = nullptr;
  IUnknown* on_resource = nullptr;
  IUnknown* on_process_failed = nullptr;
  HWND parent = nullptr;
  std::vector<std::string> posted;
  // Where the messages since the page last started begin.
  size_t page_start = 0;

  void process_failed(Failure kind) {
    note(kind == Failure::Browser  ? "browser process failed"
         : kind == Failure::Render ? "render process failed"
                                   : "render process unresponsive");
    ProcessFailedArgs args{{PROCESS_FAILED_ARGS.slots.data()}, kind};
    invoke(on_process_failed, as_unknown(this), as_unknown(&args));
  }

  void navigation(const std::string& uri) {
    EventArgs args = event_args(NAVIGATION_ARGS, uri);
    invoke(on_navigation, as_unknown(this), as_unknown(&args));
    note("navigation " + uri + (args.decided ? " cancelled" : " allowed"));
  }

  void new_window(const std::string& uri) {
    EventArgs args = event_args(NEW_WINDOW_ARGS, uri);
    invoke(on_new_window, as_unknown(this), as_unknown(&args));
    note("new window " + uri + (args.decided ? " refused" : " opened"));
  }

  void resource(const std::string& uri) {
    EventArgs request = event_args(REQUEST, uri);
    EventArgs args = event_args(RESOURCE_ARGS, uri);
    args.request = &request;
    invoke(on_resource, as_unknown(this), as_unknown(&args));
    if (!args.response) return note("resource " + uri + " unanswered");
    const auto& answer = *static_cast<const Response*>(args.response);
    note("resource " + uri + " " + std::to_string(answer.status) + " " + answer.reason + " " +
         std::to_string(answer.body.size()) + " bytes");
    std::string headers = answer.headers;
    for (size_t end; (end = headers.find("\r\n")) != std::string::npos;) {
      headers.replace(end, 2, " | ");
    }
    note("headers " + headers);
    if (answer.body.starts_with("<!doctype html>")) note("body is the page");
  }

  void message(const std::string& source, const std::string& text) {
    EventArgs args = event_args(MESSAGE_ARGS, source, text);
    invoke(on_message, as_unknown(this), as_unknown(&args));
    note("message from " + source + ": " + text);
  }

  // A reply since the page last started, or an event at any time: some are sent only once.
  bool has_posted(const std::string& start) const {
    const bool is_event = start.starts_with("{\"event\":");
    for (size_t i = is_event ? 0 : page_start; i < posted.size(); ++i) {
      if (posted[i].starts_with(start)) return true;
    }
    return false;
  }
};

HRESULT STDMETHODCALLTYPE navigate(WebView* self, const wchar_t* uri);

const Table<58> WEBVIEW({
    {3, method(+[](WebView*, Object** value) -> HRESULT {
       *value = &settings;
       return S_OK;
     })},
    {5, method(navigate)},
    {7, method(+[](WebView* self, IUnknown* handler, int64_t* token) {
       return keep(self->on_navigation, handler, token);
     })},
    {25, method(+[](WebView* self, IUnknown* handler, int64_t* token) {
       return keep(self->on_process_failed, handler, token);
     })},
    {27, method(+[](WebView*, const wchar_t* script, IUnknown* done) -> HRESULT {
       const std::string text = utf8(script);
       note("start script " + std::to_string(text.size()) + " bytes" +
            (text.find("__DUVORO_HOST__") != std::string::npos ? " defining the bridge" : ""));
       invoke(done, S_OK, L"script-1");
       return S_OK;
     })},
    {33, method(+[](WebView* self, const wchar_t* text) -> HRESULT {
       self->posted.push_back(utf8(text));
       note("posted " + self->posted.back());
       return S_OK;
     })},
    {34, method(+[](WebView* self, IUnknown* handler, int64_t* token) {
       return keep(self->on_message, handler, token);
     })},
    {44, method(+[](WebView* self, IUnknown* handler, int64_t* token) {
       return keep(self->on_new_window, handler, token);
     })},
    {55, method(+[](WebView* self, IUnknown* handler, int64_t* token) {
       return keep(self->on_resource, handler, token);
     })},
    {57, method(+[](WebView*, const wchar_t* uri, int context) -> HRESULT {
       note("resource filter " + utf8(uri) + " context " + std::to_string(context));
       return S_OK;
     })},
});
WebView webview{{WEBVIEW.slots.data()}};

const Table<26> CONTROLLER({
    {4, method(+[](Object*, BOOL visible) -> HRESULT {
       note(std::string("visible ") + (visible ? "on" : "off"));
       return S_OK;
     })},
    {6, method(+[](Object*, RECT bounds) -> HRESULT {
       note("bounds " + std::to_string(bounds.right - bounds.left) + "x" +
            std::to_string(bounds.bottom - bounds.top));
       return S_OK;
     })},
    {12, method(+[](Object*, int reason) -> HRESULT {
       note("focus " + std::to_string(reason));
       return S_OK;
     })},
    {23, method(+[](Object*) { return S_OK; })},
    {24, method(+[](Object*) -> HRESULT {
       note("closed");
       return S_OK;
     })},
    {25, method(+[](Object*, WebView** value) -> HRESULT {
       *value = &webview;
       return S_OK;
     })},
});
Object controller{CONTROLLER.slots.data()};

void watch_the_main_window_once(HWND window);

const Table<5> ENVIRONMENT({
    {3, method(+[](Object*, HWND parent, IUnknown* done) -> HRESULT {
       note("controller for " + std::string(IsWindow(parent) ? "a window" : "nothing"));
       webview.parent = parent;
       watch_the_main_window_once(parent);
       if (beside_this_library(L"hold-controller")) return S_OK;
       done->AddRef();
       steps.push_back([done] { invoke(done, S_OK, as_unknown(&controller)); });
       start_steps();
       return S_OK;
     })},
    {4, method(+[](Object*, IStream* body, int status, const wchar_t* reason,
                   const wchar_t* headers, Response** value) -> HRESULT {
       Response* response = new_response();
       response->status = status;
       response->reason = utf8(reason);
       response->headers = utf8(headers);
       char buffer[4096];
       ULONG read = 0;
       while (body && SUCCEEDED(body->Read(buffer, sizeof buffer, &read)) && read > 0) {
         response->body.append(buffer, read);
       }
       *value = response;
       return S_OK;
     })},
});
Object environment{ENVIRONMENT.slots.data()};

// ---- the page --------------------------------------------------------------------------------

HWND find_the_tray() { return FindWindowW(L"krv-duvoro-tray", nullptr); }

// The program's tray icon is a hidden window that hears of clicks and menu choices.
void tell_the_tray(UINT message, WPARAM word, LPARAM detail) {
  PostMessageW(find_the_tray(), message, word, detail);
}

// Where the icon is, as the shell tells it with each event.
constexpr POINT ICON_ANCHOR{160, 200};
constexpr UINT ICON_ID = 1;

void tell_the_icon(UINT event) {
  constexpr UINT ICON_EVENT = WM_APP;
  tell_the_tray(ICON_EVENT, MAKEWPARAM(ICON_ANCHOR.x, ICON_ANCHOR.y), MAKELPARAM(event, ICON_ID));
}

// A top-level window of the class of a window that Windows shows.
HWND stand_in_window(const wchar_t* class_name, DWORD style, DWORD extended_style,
                     WNDPROC procedure = DefWindowProcW) {
  const WNDCLASSW window_class{
      .lpfnWndProc = procedure, .hInstance = this_library(), .lpszClassName = class_name};
  RegisterClassW(&window_class);
  return CreateWindowExW(extended_style, class_name, L"", style, 0, 0, 200, 30, nullptr, nullptr,
                         this_library(), nullptr);
}

// Shell_NotifyIconW sends its icons to the first window of the taskbar's class that it finds, which
// may be the stand-in: it hands them on to Wine's own.
LRESULT CALLBACK pass_on_icons(HWND window, UINT message, WPARAM word, LPARAM detail) {
  if (message == WM_COPYDATA) {
    for (HWND other = nullptr;
         (other = FindWindowExW(nullptr, other, L"Shell_TrayWnd", nullptr));) {
      if (other != window) return SendMessageW(other, message, word, detail);
    }
  }
  return DefWindowProcW(window, message, word, detail);
}

// The taskbar, which Windows activates when a tray icon is pressed.
HWND stand_in_taskbar() {
  static const HWND taskbar =
      stand_in_window(L"Shell_TrayWnd", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, pass_on_icons);
  return taskbar;
}

// The hidden icons of Windows 11, which the user opens before pressing one of them.
HWND stand_in_overflow() {
  static const HWND overflow = stand_in_window(L"TopLevelWindowForOverflowXamlIsland", WS_POPUP,
                                               WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  return overflow;
}

void bring_forward(HWND window, const std::string& name) {
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  if (GetForegroundWindow() == window) note(name + " in front");
}

void click_the_tray_icon() {
  note("clicking the tray icon");
  bring_forward(stand_in_taskbar(), "the taskbar");
  tell_the_icon(WM_LBUTTONDOWN);
  tell_the_icon(WM_LBUTTONUP);
  tell_the_icon(NIN_SELECT);
}

// The overflow is opened well before the press: the user looks for the icon first.
void open_the_overflow() {
  note("opening the overflow");
  bring_forward(stand_in_overflow(), "the overflow");
  for (int idle = 0; idle < 8; ++idle) steps.push_front([] {});
}

void click_the_icon_in_the_overflow() {
  note("clicking the tray icon in the overflow");
  tell_the_icon(WM_LBUTTONDOWN);
  tell_the_icon(WM_LBUTTONUP);
  tell_the_icon(NIN_SELECT);
  // Once the icon has heard of the press.
  steps.push_front([] { ShowWindow(stand_in_overflow(), SW_HIDE); });
}

void note_whether_the_window_is_in_front(const WebView& view);

// The shell tells of Enter twice, and of Space once. On Windows the window that the first one
// brought forward is in front by the second; Wine takes a moment longer, which is waited for.
void tell_of_enter_again(const WebView& view, int tries_left) {
  if (GetForegroundWindow() != view.parent && tries_left > 0) {
    steps.push_front([&view, tries_left] { tell_of_enter_again(view, tries_left - 1); });
    return;
  }
  note_whether_the_window_is_in_front(view);
  tell_the_icon(NIN_KEYSELECT);
}

void press_enter_on_the_icon(const WebView& view) {
  note("pressing Enter on the tray icon");
  bring_forward(stand_in_overflow(), "the overflow");
  tell_the_icon(NIN_KEYSELECT);
  // Within the double-click time, however long Wine takes.
  constexpr int MOST_STEPS_FOR_THE_WINDOW = 8;
  steps.push_front([&view] { tell_of_enter_again(view, MOST_STEPS_FOR_THE_WINDOW); });
}

// An always-on-top window beside ours, and an overlay over all of it that lets the mouse through,
// as a capture program has: neither hides it.
void put_windows_over_ours_that_leave_it_in_sight(const WebView& view) {
  RECT ours{};
  GetWindowRect(view.parent, &ours);
  constexpr UINT SHOW_BEHIND = SWP_NOACTIVATE | SWP_SHOWWINDOW;
  static const HWND beside =
      stand_in_window(L"AlwaysOnTop", WS_POPUP, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
  SetWindowPos(beside, HWND_TOPMOST, ours.right + 10, ours.top, 200, 200, SHOW_BEHIND);
  static const HWND overlay =
      stand_in_window(L"CaptureOverlay", WS_POPUP,
                      WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TRANSPARENT);
  SetLayeredWindowAttributes(overlay, 0, 64, LWA_ALPHA);
  SetWindowPos(overlay, HWND_TOPMOST, ours.left - 20, ours.top - 20, ours.right - ours.left + 40,
               ours.bottom - ours.top + 40, SHOW_BEHIND);
  note("the windows over ours leave it in sight");
}

void put_another_window_in_front() {
  static const HWND other = stand_in_window(L"AnotherProgram", WS_OVERLAPPEDWINDOW, 0);
  SetWindowPos(other, nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  bring_forward(other, "another window");
}

// The tray's window procedure, with a look at how its menu comes and goes in between.
WNDPROC tray_procedure = nullptr;
bool tray_menu_opened = false;

LRESULT CALLBACK watch_the_tray(HWND window, UINT message, WPARAM word, LPARAM detail) {
  if (message == WM_INITMENUPOPUP) {
    tray_menu_opened = true;
    note(GetForegroundWindow() == window ? "the tray's menu opens in front"
                                         : "the tray's menu opens behind another window");
  } else if (message == WM_ENTERIDLE && word == MSGF_MENU && tray_menu_opened) {
    static int idle = 0;
    if (idle++ == 0) {
      const HWND menu = reinterpret_cast<HWND>(detail);
      RECT area{};
      GetWindowRect(menu, &area);
      note(area.left == ICON_ANCHOR.x && area.bottom == ICON_ANCHOR.y
               ? "the tray's menu opens at the icon"
               : "the tray's menu opens at " + std::to_string(area.left) + "," +
                     std::to_string(area.bottom));
      note("pressing Escape in the tray menu");
      PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
      PostMessageW(menu, WM_KEYUP, VK_ESCAPE, 0);
    } else if (idle > 100) {
      EndMenu();  // Escape did not close it
    }
  } else if (message == WM_NULL && std::exchange(tray_menu_opened, false)) {
    note("the tray hears again after its menu");
  }
  return CallWindowProcW(tray_procedure, window, message, word, detail);
}

void open_and_close_the_tray_menu() {
  const HWND tray = find_the_tray();
  if (!tray_procedure) {
    tray_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(tray, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch_the_tray)));
  }
  note("opening the tray menu");
  tell_the_icon(WM_RBUTTONDOWN);
  tell_the_icon(WM_RBUTTONUP);
  tell_the_icon(WM_CONTEXTMENU);
}

// ---- the notification area -------------------------------------------------------------------

using NotifyIcon = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
NotifyIcon real_notify_icon = nullptr;
int tray_icon_refusals = 0;
bool tray_icon_shown = false;

BOOL WINAPI watched_notify_icon(DWORD message, PNOTIFYICONDATAW icon) {
  if (message == NIM_ADD && tray_icon_refusals > 0) {
    note("tray icon add refused");
    if (tray_icon_refusals-- == 2) {
      PostMessageW(icon->hWnd, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    }
    SetLastError(ERROR_TIMEOUT);
    return FALSE;
  }
  const BOOL done = real_notify_icon(message, icon);
  if ((message == NIM_ADD || message == NIM_MODIFY) && done) tray_icon_shown = true;
  const std::string outcome = done ? "" : " failed";
  switch (message) {
    case NIM_ADD:
      note("tray icon add" + outcome);
      break;
    case NIM_MODIFY:
      note("tray icon modify" + outcome);
      break;
    case NIM_SETVERSION:
      note("tray icon version " + std::to_string(icon->uVersion) + outcome);
      break;
    case NIM_SETFOCUS:  // which Wine does not do
      note("tray icon focus back to the notification area");
      break;
    case NIM_DELETE:
      note("tray icon delete" + outcome);
      break;
    default:
      break;
  }
  return done;
}

// Puts `replacement` in the place of a function of a system library in the program's imports, and
// returns that function; null when the program does not import it.
template <class Function>
Function replace_import(const wchar_t* library_name, const char* name, Function replacement) {
  auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  const auto real =
      reinterpret_cast<ULONG_PTR>(GetProcAddress(GetModuleHandleW(library_name), name));
  Function found = nullptr;
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       real && library->Name; ++library) {
    for (auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
         entry->u1.Function; ++entry) {
      if (entry->u1.Function != real) continue;
      DWORD protection = 0;
      VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, PAGE_READWRITE, &protection);
      entry->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&entry->u1.Function, sizeof entry->u1.Function, protection, &protection);
      found = reinterpret_cast<Function>(real);
    }
  }
  if (!found) note(std::string(name) + " is not among the program's imports");
  return found;
}

// ---- the message filter ----------------------------------------------------------------------

// The name of a message that the program registered, as the shell's are.
std::string message_name(UINT message) {
  wchar_t name[256] = {};
  return GetClipboardFormatNameW(message, name, std::size(name)) > 0 ? utf8(name) : "";
}

using MessageFilter = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);
MessageFilter real_message_filter = nullptr;
// The registered messages that a window lets through from a process with fewer rights.
std::vector<std::pair<HWND, UINT>> let_through;

BOOL WINAPI watched_message_filter(HWND window, UINT message, DWORD action,
                                   PCHANGEFILTERSTRUCT detail) {
  if (action == MSGFLT_ALLOW) let_through.emplace_back(window, message);
  return real_message_filter(window, message, action, detail);
}

// The main window's procedure, with a look at the registered messages that reach it: Windows keeps
// those that another start sends out of an elevated instance's window, unless the window lets them
// through.
WNDPROC main_window_procedure = nullptr;

LRESULT CALLBACK watch_the_main_window(HWND window, UINT message, WPARAM word, LPARAM detail) {
  if (message >= 0xC000 && message <= 0xFFFF) {
    const bool allowed =
        std::ranges::find(let_through, std::pair{window, message}) != let_through.end();
    note("the window hears " + message_name(message) +
         (allowed ? ", which its message filter lets through"
                  : ", which its message filter keeps out of an elevated instance"));
  }
  return CallWindowProcW(main_window_procedure, window, message, word, detail);
}

void watch_the_main_window_once(HWND window) {
  if (main_window_procedure) return;
  main_window_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch_the_main_window)));
}

// Puts the watchers in the place of Shell_NotifyIconW and ChangeWindowMessageFilterEx.
void watch_the_system_calls() {
  if (real_notify_icon) return;
  if (beside_this_library(L"refuse-tray-icon")) tray_icon_refusals = 2;
  real_notify_icon = replace_import(L"shell32.dll", "Shell_NotifyIconW", &watched_notify_icon);
  real_message_filter =
      replace_import(L"user32.dll", "ChangeWindowMessageFilterEx", &watched_message_filter);
}

// The menu is that of an icon, which the user sees only once it has been added.
void quit_from_tray_once_hidden(WebView& view) {
  if (IsWindowVisible(view.parent) || !tray_icon_shown) {
    steps.push_back([&view] { quit_from_tray_once_hidden(view); });
    return;
  }
  note("choosing Quit in the tray menu");
  constexpr WPARAM QUIT_ITEM = 2;
  tell_the_tray(WM_COMMAND, QUIT_ITEM, 0);
}

void note_whether_the_window_is_in_front(const WebView& view) {
  if (GetForegroundWindow() == view.parent) note("the window in front");
}

// The replies and an event come from other threads; the window closes once all are in.
void close_when_answered(WebView& view) {
  if (view.has_posted("{\"id\":1,") && view.has_posted("{\"id\":3,") &&
      view.has_posted("{\"event\":")) {
    note("closing the window");
    PostMessageW(view.parent, WM_CLOSE, 0, 0);
    if (beside_this_library(L"quit-from-tray")) {
      steps.push_back([&view] { quit_from_tray_once_hidden(view); });
    }
  } else {
    steps.push_back([&view] { close_when_answered(view); });
  }
}

// What a page and its user do, once the program has asked for the page.
void play_the_page(WebView& view, const std::string& start) {
  const std::string origin = start.substr(0, start.find('/', start.find("//") + 2));
  steps.push_back([&view, start] { view.navigation(start); });
  steps.push_back([&view] { view.navigation("https://example.com/"); });
  steps.push_back([&view] { view.new_window("https://example.com/popup"); });
  steps.push_back([&view, start] { view.resource(start); });
  steps.push_back([&view, origin] { view.resource(origin + "/assets/../../windows/win.ini"); });
  steps.push_back([&view, origin] { view.resource(origin + "/C:/windows/win.ini"); });
  steps.push_back([&view] { view.message("https://example.com/", "2 get_version {}"); });
  steps.push_back([&view, start] { view.message(start, "1 get_version {}"); });
  steps.push_back([&view, start] { view.message(start, "3 nope {}"); });
  steps.push_back([&view] {
    note("resizing the window");
    SetWindowPos(view.parent, nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  });
  steps.push_back([&view] { put_windows_over_ours_that_leave_it_in_sight(view); });
  for (int click = 0; click < 2; ++click) steps.push_back(click_the_tray_icon);
  steps.push_back(open_the_overflow);
  steps.push_back(click_the_icon_in_the_overflow);
  steps.push_back([&view] { press_enter_on_the_icon(view); });
  steps.push_back(put_another_window_in_front);
  steps.push_back(open_the_overflow);
  steps.push_back(click_the_icon_in_the_overflow);
  steps.push_back([&view] { note_whether_the_window_is_in_front(view); });
  steps.push_back(open_and_close_the_tray_menu);
  steps.push_back([&view] { close_when_answered(view); });
}

// ---- failures ------------------------------------------------------------------------------

int page_starts = 0;
// Environments asked for, and starts of the page since the last one.
int webviews = 0;
int page_starts_in_webview = 0;
bool runtime_gone_for_good = false;

// Whether a failure planned in the file `name` comes at this start of the page.
bool planned_now(const wchar_t* name) {
  if (!beside_this_library(name)) return false;
  const std::string when = read_beside_this_library(name);
  if (when == "always") return true;
  if (when == "in the first webview") return webviews == 1;
  if (when == "in the second webview") return webviews == 2 && page_starts_in_webview == 1;
  return page_starts == 1;
}

// Which process of the runtime is to fail at this start of the page, if any.
std::optional<Failure> planned_failure() {
  if (planned_now(L"fail-render")) return Failure::Render;
  if (beside_this_library(L"hang-render") && page_starts == 1) return Failure::Unresponsive;
  if (planned_now(L"fail-browser")) return Failure::Browser;
  return std::nullopt;
}

void fail_once_answered(WebView& view, Failure failure) {
  if (!view.has_posted("{\"id\":1,")) {
    steps.push_back([&view, failure] { fail_once_answered(view, failure); });
    return;
  }
  if (failure == Failure::Browser && read_beside_this_library(L"fail-browser") == "for good") {
    runtime_gone_for_good = true;
  }
  // Taken first: the program may load the page again from inside the event.
  const int start = page_starts;
  view.process_failed(failure);
  // As the runtime does, every few seconds while the page does not answer.
  if (failure == Failure::Unresponsive) {
    steps.push_back([&view, start] {
      if (page_starts == start) fail_once_answered(view, Failure::Unresponsive);
    });
  }
}

// The page answers its first call, and then the process fails.
void play_a_failing_page(WebView& view, const std::string& start, Failure failure) {
  steps.push_back([&view, start] { view.message(start, "1 get_version {}"); });
  steps.push_back([&view, failure] { fail_once_answered(view, failure); });
}

void note_when_the_window_comes_in_front(const WebView& view) {
  if (GetForegroundWindow() == view.parent) return note("the window in front");
  steps.push_back([&view] { note_when_the_window_comes_in_front(view); });
}

HRESULT STDMETHODCALLTYPE navigate(WebView* self, const wchar_t* uri) {
  note("navigate " + utf8(uri));
  ++page_starts;
  ++page_starts_in_webview;
  self->page_start = self->posted.size();
  if (beside_this_library(L"wait-environment")) {
    bring_forward(stand_in_taskbar(), "the taskbar");
    steps.push_back([self] { note_when_the_window_comes_in_front(*self); });
  } else if (const std::optional<Failure> failure = planned_failure()) {
    play_a_failing_page(*self, utf8(uri), *failure);
  } else {
    play_the_page(*self, utf8(uri));
  }
  start_steps();
  return S_OK;
}

// Holds up the steps after it until the test says so.
void wait_for_the_go() {
  if (!beside_this_library(L"environment-go")) steps.push_front(wait_for_the_go);
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    const wchar_t* browser_folder, const wchar_t* profile_folder, IUnknown* /*options*/,
    IUnknown* done) {
  note("environment browser " + utf8(browser_folder) + " profile " + utf8(profile_folder));
  watch_the_system_calls();
  ++webviews;
  page_starts_in_webview = 0;
  if (beside_this_library(L"hold-environment")) return S_OK;
  const bool installed = !beside_this_library(L"no-runtime") && !runtime_gone_for_good;
  done->AddRef();
  if (beside_this_library(L"wait-environment")) steps.push_back(wait_for_the_go);
  steps.push_back([done, installed] {
    if (installed) {
      invoke(done, S_OK, as_unknown(&environment));
    } else {
      invoke(done, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), static_cast<IUnknown*>(nullptr));
    }
  });
  start_steps();
  return S_OK;
}
