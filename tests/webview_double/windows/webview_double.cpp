// A stand-in for WebView2Loader.dll and the runtime behind it, as the program sees them through the
// loader's one export. It plays a page: once the program has navigated, it asks for assets, tries
// to leave the site, sends commands from the page's origin and from another one, resizes the window
// and finally closes it. Everything that the program does to it goes, one line each, into
// webview-transcript.txt beside this library. With a file "no-runtime" there, it answers as a
// loader does when the runtime is not installed; with "quit-from-tray", it ends the program through
// the tray's menu once the window has been closed to the tray.
//
// The objects are laid out as the runtime's: a method is known by its slot in the virtual table.
// Test equipment, never shipped.
#include <windows.h>
// After <windows.h>, which they need.
#include <objidl.h>
#include <shlwapi.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- the transcript --------------------------------------------------------------------------

std::wstring folder_of_this_library() {
  HMODULE self = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&folder_of_this_library), &self);
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(self, path, MAX_PATH);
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

// Written at once, so that the transcript is whole however the process ends.
void note(const std::string& line) {
  const std::wstring path = folder_of_this_library() + L"\\webview-transcript.txt";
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

// Lives until the process ends; the program's references are counted but never free anything.
struct Unknown : IUnknown {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

#define UNUSED_SLOT(n) \
  virtual HRESULT STDMETHODCALLTYPE slot##n() { return E_NOTIMPL; }

// Calls the one method of a handler that the program gave us.
template <class... Args>
HRESULT invoke(IUnknown* handler, Args... args) {
  using Invoke = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, Args...);
  void* const* table = *reinterpret_cast<void* const* const*>(handler);
  return reinterpret_cast<Invoke>(table[3])(handler, args...);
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

struct Response : Unknown {
  int status = 0;
  std::string reason, headers, body;
};

struct Request : Unknown {
  std::string uri;
  virtual HRESULT STDMETHODCALLTYPE get_Uri(wchar_t** value) {
    *value = task_text(uri);
    return S_OK;
  }
};

struct ResourceArgs : Unknown {
  Request* request;
  Response* response = nullptr;
  explicit ResourceArgs(Request* asked) : request(asked) {}
  virtual HRESULT STDMETHODCALLTYPE get_Request(Request** value) {
    *value = request;
    return S_OK;
  }
  UNUSED_SLOT(4)
  virtual HRESULT STDMETHODCALLTYPE put_Response(Response* value) {
    response = value;
    return S_OK;
  }
};

struct MessageArgs : Unknown {
  std::string source, text;
  virtual HRESULT STDMETHODCALLTYPE get_Source(wchar_t** value) {
    *value = task_text(source);
    return S_OK;
  }
  UNUSED_SLOT(4)
  virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(wchar_t** value) {
    *value = task_text(text);
    return S_OK;
  }
};

struct NavigationArgs : Unknown {
  std::string uri;
  bool cancelled = false;
  virtual HRESULT STDMETHODCALLTYPE get_Uri(wchar_t** value) {
    *value = task_text(uri);
    return S_OK;
  }
  UNUSED_SLOT(4) UNUSED_SLOT(5) UNUSED_SLOT(6) UNUSED_SLOT(7)
  virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) {
    cancelled = value;
    return S_OK;
  }
};

struct NewWindowArgs : Unknown {
  std::string uri;
  bool handled = false;
  virtual HRESULT STDMETHODCALLTYPE get_Uri(wchar_t** value) {
    *value = task_text(uri);
    return S_OK;
  }
  UNUSED_SLOT(4) UNUSED_SLOT(5)
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) {
    handled = value;
    return S_OK;
  }
};

struct Settings : Unknown {
  UNUSED_SLOT(3)
  virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL on) { return set("scripts", on); }
  UNUSED_SLOT(5)
  virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL on) { return set("messages", on); }
  UNUSED_SLOT(7) UNUSED_SLOT(8) UNUSED_SLOT(9)
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL on) { return set("status bar", on); }
  UNUSED_SLOT(11)
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL on) { return set("dev tools", on); }
  UNUSED_SLOT(13) UNUSED_SLOT(14) UNUSED_SLOT(15) UNUSED_SLOT(16) UNUSED_SLOT(17)
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL on) { return set("zoom", on); }

  HRESULT set(const char* name, BOOL on) {
    note(std::string("setting ") + name + " " + (on ? "on" : "off"));
    return S_OK;
  }
};

struct Environment;

struct WebView : Unknown {
  Settings settings;
  IUnknown* on_navigation = nullptr;
  IUnknown* on_message = nullptr;
  IUnknown* on_new_window = nullptr;
  IUnknown* on_resource = nullptr;
  Environment* environment = nullptr;
  HWND parent = nullptr;
  std::vector<std::string> posted;

  virtual HRESULT STDMETHODCALLTYPE get_Settings(Settings** value) {
    *value = &settings;
    return S_OK;
  }
  UNUSED_SLOT(4)
  virtual HRESULT STDMETHODCALLTYPE Navigate(const wchar_t* uri);
  UNUSED_SLOT(6)
  virtual HRESULT STDMETHODCALLTYPE add_NavigationStarting(IUnknown* handler, int64_t* token) {
    return keep(on_navigation, handler, token);
  }
  UNUSED_SLOT(8) UNUSED_SLOT(9) UNUSED_SLOT(10) UNUSED_SLOT(11) UNUSED_SLOT(12) UNUSED_SLOT(13)
  UNUSED_SLOT(14) UNUSED_SLOT(15) UNUSED_SLOT(16) UNUSED_SLOT(17) UNUSED_SLOT(18) UNUSED_SLOT(19)
  UNUSED_SLOT(20) UNUSED_SLOT(21) UNUSED_SLOT(22) UNUSED_SLOT(23) UNUSED_SLOT(24) UNUSED_SLOT(25)
  UNUSED_SLOT(26)
  virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(const wchar_t* script,
                                                                       IUnknown* done) {
    const std::string text = utf8(script);
    note("start script " + std::to_string(text.size()) + " bytes" +
         (text.find("__DUVORO_HOST__") != std::string::npos ? " defining the bridge" : ""));
    invoke(done, S_OK, L"script-1");
    return S_OK;
  }
  UNUSED_SLOT(28) UNUSED_SLOT(29) UNUSED_SLOT(30) UNUSED_SLOT(31)
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(const wchar_t* json) {
    note("posted json " + utf8(json));
    return S_OK;
  }
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(const wchar_t* text) {
    posted.push_back(utf8(text));
    note("posted " + posted.back());
    return S_OK;
  }
  virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(IUnknown* handler, int64_t* token) {
    return keep(on_message, handler, token);
  }
  UNUSED_SLOT(35) UNUSED_SLOT(36) UNUSED_SLOT(37) UNUSED_SLOT(38) UNUSED_SLOT(39) UNUSED_SLOT(40)
  UNUSED_SLOT(41) UNUSED_SLOT(42) UNUSED_SLOT(43)
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(IUnknown* handler, int64_t* token) {
    return keep(on_new_window, handler, token);
  }
  UNUSED_SLOT(45) UNUSED_SLOT(46) UNUSED_SLOT(47) UNUSED_SLOT(48) UNUSED_SLOT(49) UNUSED_SLOT(50)
  UNUSED_SLOT(51) UNUSED_SLOT(52) UNUSED_SLOT(53) UNUSED_SLOT(54)
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceRequested(IUnknown* handler, int64_t* token) {
    return keep(on_resource, handler, token);
  }
  UNUSED_SLOT(56)
  virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(const wchar_t* uri, int context) {
    note("resource filter " + utf8(uri) + " context " + std::to_string(context));
    return S_OK;
  }

  HRESULT keep(IUnknown*& slot, IUnknown* handler, int64_t* token) {
    handler->AddRef();
    slot = handler;
    *token = 1;
    return S_OK;
  }

  void navigation(const std::string& uri) {
    NavigationArgs args;
    args.uri = uri;
    invoke(on_navigation, static_cast<IUnknown*>(this), static_cast<IUnknown*>(&args));
    note("navigation " + uri + (args.cancelled ? " cancelled" : " allowed"));
  }

  void new_window(const std::string& uri) {
    NewWindowArgs args;
    args.uri = uri;
    invoke(on_new_window, static_cast<IUnknown*>(this), static_cast<IUnknown*>(&args));
    note("new window " + uri + (args.handled ? " refused" : " opened"));
  }

  void resource(const std::string& uri) {
    Request request;
    request.uri = uri;
    ResourceArgs args(&request);
    invoke(on_resource, static_cast<IUnknown*>(this), static_cast<IUnknown*>(&args));
    if (!args.response) return note("resource " + uri + " unanswered");
    const Response& answer = *args.response;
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
    MessageArgs args;
    args.source = source;
    args.text = text;
    invoke(on_message, static_cast<IUnknown*>(this), static_cast<IUnknown*>(&args));
    note("message from " + source + ": " + text);
  }

  bool has_posted(const std::string& start) const {
    for (const std::string& line : posted) {
      if (line.starts_with(start)) return true;
    }
    return false;
  }
};

struct Controller : Unknown {
  WebView view;
  UNUSED_SLOT(3)
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) {
    note(std::string("visible ") + (visible ? "on" : "off"));
    return S_OK;
  }
  UNUSED_SLOT(5)
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) {
    note("bounds " + std::to_string(bounds.right - bounds.left) + "x" +
         std::to_string(bounds.bottom - bounds.top));
    return S_OK;
  }
  UNUSED_SLOT(7) UNUSED_SLOT(8) UNUSED_SLOT(9) UNUSED_SLOT(10) UNUSED_SLOT(11)
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(int reason) {
    note("focus " + std::to_string(reason));
    return S_OK;
  }
  UNUSED_SLOT(13) UNUSED_SLOT(14) UNUSED_SLOT(15) UNUSED_SLOT(16) UNUSED_SLOT(17) UNUSED_SLOT(18)
  UNUSED_SLOT(19) UNUSED_SLOT(20) UNUSED_SLOT(21) UNUSED_SLOT(22)
  virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() { return S_OK; }
  virtual HRESULT STDMETHODCALLTYPE Close() {
    note("closed");
    return S_OK;
  }
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(WebView** value) {
    *value = &view;
    return S_OK;
  }
};

struct Environment : Unknown {
  Controller controller;

  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parent, IUnknown* done) {
    note("controller for a window of " + std::string(IsWindow(parent) ? "this thread" : "nobody"));
    controller.view.parent = parent;
    controller.view.environment = this;
    done->AddRef();
    steps.push_back([this, done] { invoke(done, S_OK, static_cast<IUnknown*>(&controller)); });
    start_steps();
    return S_OK;
  }

  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* body, int status,
                                                             const wchar_t* reason,
                                                             const wchar_t* headers,
                                                             Response** value) {
    auto* response = new Response;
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
  }
};

Environment environment;

bool beside_this_library(const wchar_t* name) {
  return GetFileAttributesW((folder_of_this_library() + L"\\" + name).c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

// The program's tray icon is a hidden window that hears of clicks and menu choices.
void tell_the_tray(UINT message, WPARAM word, LPARAM detail) {
  PostMessageW(FindWindowW(L"krv-duvoro-tray", nullptr), message, word, detail);
}

void quit_from_tray_once_hidden(WebView& view) {
  if (IsWindowVisible(view.parent)) {
    steps.push_back([&view] { quit_from_tray_once_hidden(view); });
    return;
  }
  note("choosing Quit in the tray menu");
  constexpr WPARAM QUIT_ITEM = 2;
  tell_the_tray(WM_COMMAND, QUIT_ITEM, 0);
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
  for (int click = 0; click < 2; ++click) {
    steps.push_back([] {
      note("clicking the tray icon");
      tell_the_tray(WM_APP, 0, WM_LBUTTONUP);
    });
  }
  steps.push_back([&view] { close_when_answered(view); });
}

HRESULT STDMETHODCALLTYPE WebView::Navigate(const wchar_t* uri) {
  note("navigate " + utf8(uri));
  play_the_page(*this, utf8(uri));
  start_steps();
  return S_OK;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    const wchar_t* browser_folder, const wchar_t* profile_folder, IUnknown* /*options*/,
    IUnknown* done) {
  note("environment browser " + utf8(browser_folder) + " profile " + utf8(profile_folder));
  const bool installed = !beside_this_library(L"no-runtime");
  done->AddRef();
  steps.push_back([done, installed] {
    if (installed) {
      invoke(done, S_OK, static_cast<IUnknown*>(&environment));
    } else {
      invoke(done, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), static_cast<IUnknown*>(nullptr));
    }
  });
  start_steps();
  return S_OK;
}
