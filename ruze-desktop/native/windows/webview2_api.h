// The few parts of WebView2's COM interface that we call, declared here so that the build needs no
// SDK. A method is known by its slot in the object's virtual table, of which 0 to 2 are IUnknown's.
// Main thread only.
//
// Every slot, interface id and value here was read from WebView2.h of the WebView2 SDK 1.0.2903.40;
// later SDKs only add interfaces. The stand-in for the runtime in the tests is built from the same
// numbers, so it cannot catch a wrong one: check any change against that header.
//
// clang-format off
//   interface of the header (ours here)           its id, and the slots that we call
//   ICoreWebView2Environment (Environment)         b96d755e-0319-4e92-a296-23436f46a1fc
//       3 CreateCoreWebView2Controller, 4 CreateWebResourceResponse
//   ICoreWebView2Controller (Controller)           4d00c0d1-9434-4eb6-8078-8697a560334f
//       4 put_IsVisible, 6 put_Bounds, 12 MoveFocus, 23 NotifyParentWindowPositionChanged,
//       24 Close, 25 get_CoreWebView2
//   ICoreWebView2Controller4 (Controller4)         97d418d5-a426-4e49-a151-e1a10f327d9e
//       37 put_AllowExternalDrop
//   ICoreWebView2 (View)                           76eceacb-0462-4d94-ac83-423a6793775e
//       3 get_Settings, 5 Navigate, 7 add_NavigationStarting, 25 add_ProcessFailed,
//       27 AddScriptToExecuteOnDocumentCreated, 33 PostWebMessageAsString,
//       34 add_WebMessageReceived, 44 add_NewWindowRequested, 55 add_WebResourceRequested,
//       57 AddWebResourceRequestedFilter
//   ICoreWebView2Settings (Settings)               e562e4f0-d7fa-43ac-8d71-c05150499f00
//       4 put_IsScriptEnabled, 6 put_IsWebMessageEnabled, 10 put_IsStatusBarEnabled,
//       12 put_AreDevToolsEnabled, 18 put_IsZoomControlEnabled
//   ICoreWebView2WebMessageReceivedEventArgs (MessageEvent)
//                                                  0f99a40c-e962-4207-9e92-e3d542eff849
//       3 get_Source, 5 TryGetWebMessageAsString
//   ICoreWebView2WebResourceRequestedEventArgs (ResourceEvent)
//                                                  453e667f-12c7-49d4-be6d-ddbe7956f57a
//       3 get_Request, 5 put_Response
//   ICoreWebView2WebResourceRequest (Request)      97055cd4-512c-4264-8b5f-e3f446cea6a5
//       3 get_Uri
//   ICoreWebView2NavigationStartingEventArgs (NavigationEvent)
//                                                  5b495469-e119-438a-9b18-7604f25f2e49
//       3 get_Uri, 8 put_Cancel
//   ICoreWebView2NewWindowRequestedEventArgs (NewWindowEvent)
//                                                  34acb11c-fc37-4418-9132-f9c21d1eafb9
//       3 get_Uri, 6 put_Handled
//   ICoreWebView2ProcessFailedEventArgs (ProcessFailedEvent)
//                                                  its id is never asked for
//       3 get_ProcessFailedKind
//
//   handlers that we implement, each with Invoke in slot 3, ids as below
//   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler  ENVIRONMENT_COMPLETED
//   ICoreWebView2CreateCoreWebView2ControllerCompletedHandler   CONTROLLER_COMPLETED
//   ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler  SCRIPT_ADDED
//   ICoreWebView2WebMessageReceivedEventHandler                 MESSAGE_RECEIVED
//   ICoreWebView2WebResourceRequestedEventHandler               RESOURCE_REQUESTED
//   ICoreWebView2NavigationStartingEventHandler                 NAVIGATION_STARTING
//   ICoreWebView2NewWindowRequestedEventHandler                 NEW_WINDOW_REQUESTED
//   ICoreWebView2ProcessFailedEventHandler                      PROCESS_FAILED
//
//   values: COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED 0, _RENDER_PROCESS_EXITED 1,
//   _RENDER_PROCESS_UNRESPONSIVE 2; COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC 0;
//   COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL 0
// clang-format on
#pragma once

#include <functional>
#include <string>

#include "ruze-base/panic.h"
#include "ruze-desktop/native/windows/com.h"
#include "ruze-platform/windows/wide.h"

namespace ruze::desktop::webview2 {

class Object : public IUnknown {
 protected:
  template <size_t slot, class... Args>
  HRESULT call(Args... args) {
    void* const* table = *reinterpret_cast<void* const* const*>(this);
    return reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(Object*, Args...)>(table[slot])(this,
                                                                                        args...);
  }

  // Null when the call fails.
  template <size_t slot, class Interface, class... Args>
  ComRef<Interface> get(Args... args) {
    Interface* object = nullptr;
    return ComRef<Interface>(SUCCEEDED(call<slot>(args..., &object)) ? object : nullptr);
  }

  // Empty when the call fails.
  template <size_t slot>
  std::string get_text() {
    wchar_t* text = nullptr;
    if (FAILED(call<slot>(&text)) || !text) return {};
    return platform::from_wide(TaskMemory<wchar_t>(text).get());
  }

  // The subscription lasts until the webview is closed, so its token is not kept.
  template <size_t slot, class Handler>
  HRESULT subscribe(typename Handler::Body body) {
    int64_t token = 0;
    return call<slot>(Handler::make(std::move(body)).get(), &token);
  }
};

// An object of ours that WebView2 calls: every kind has its one method in slot 3.
template <const IID& id, class... Args>
class Callback final : public IUnknown {
 public:
  using Body = std::function<void(Args...)>;

  static ComRef<Callback> make(Body body) {
    return ComRef<Callback>(new Callback(std::move(body)));
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(const IID& wanted, void** object) override {
    *object = wanted == id || wanted == IID_IUnknown ? retain(this).release() : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return left;
  }
  virtual HRESULT STDMETHODCALLTYPE Invoke(Args... args) {
    return catch_panic("webview handler", [&] { body_(args...); }) ? S_OK : E_FAIL;
  }

 private:
  explicit Callback(Body body) : body_(std::move(body)) {}

  LONG references_ = 1;
  const Body body_;
};

// clang-format off
inline constexpr IID CONTROLLER4           {0x97d418d5, 0xa426, 0x4e49, {0xa1, 0x51, 0xe1, 0xa1, 0x0f, 0x32, 0x7d, 0x9e}};
inline constexpr IID ENVIRONMENT_COMPLETED {0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
inline constexpr IID CONTROLLER_COMPLETED  {0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr IID SCRIPT_ADDED          {0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
inline constexpr IID MESSAGE_RECEIVED      {0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
inline constexpr IID RESOURCE_REQUESTED    {0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
inline constexpr IID NAVIGATION_STARTING   {0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
inline constexpr IID NEW_WINDOW_REQUESTED  {0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
inline constexpr IID PROCESS_FAILED        {0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
// clang-format on

struct MessageEvent : Object {
  std::string source() { return get_text<3>(); }
  std::string text() { return get_text<5>(); }
};

struct Request : Object {
  std::string uri() { return get_text<3>(); }
};

struct ResourceEvent : Object {
  ComRef<Request> request() { return get<3, Request>(); }
  HRESULT set_response(Object* response) { return call<5>(response); }
};

struct NavigationEvent : Object {
  std::string uri() { return get_text<3>(); }
  HRESULT cancel() { return call<8>(TRUE); }
};

struct NewWindowEvent : Object {
  // Handled without giving a window: none opens.
  HRESULT refuse() { return call<6>(TRUE); }
};

struct ProcessFailedEvent : Object {
  // The kinds that we act on, of COREWEBVIEW2_PROCESS_FAILED_KIND.
  enum Kind : int32_t {
    // The webview is closed, and only a new one shows anything again.
    BROWSER_EXITED = 0,
    // The page is replaced by an error page until it is loaded again.
    RENDER_EXITED = 1,
    // The page has not answered input for a while; reported again every few seconds until it does.
    RENDER_UNRESPONSIVE = 2,
    UNKNOWN = -1,
  };

  Kind kind() {
    int32_t kind = UNKNOWN;
    return SUCCEEDED(call<3>(&kind)) ? static_cast<Kind>(kind) : UNKNOWN;
  }
};

struct Settings : Object {
  HRESULT allow_scripts(BOOL on) { return call<4>(on); }
  HRESULT allow_web_messages(BOOL on) { return call<6>(on); }
  HRESULT allow_status_bar(BOOL on) { return call<10>(on); }
  HRESULT allow_developer_tools(BOOL on) { return call<12>(on); }
  HRESULT allow_zoom(BOOL on) { return call<18>(on); }
};

struct View : Object {
  using ScriptAdded = Callback<SCRIPT_ADDED, HRESULT, const wchar_t*>;
  using OnMessage = Callback<MESSAGE_RECEIVED, View*, MessageEvent*>;
  using OnResource = Callback<RESOURCE_REQUESTED, View*, ResourceEvent*>;
  using OnNavigation = Callback<NAVIGATION_STARTING, View*, NavigationEvent*>;
  using OnNewWindow = Callback<NEW_WINDOW_REQUESTED, View*, NewWindowEvent*>;
  using OnProcessFailed = Callback<PROCESS_FAILED, View*, ProcessFailedEvent*>;
  static constexpr int ALL_RESOURCES = 0;

  ComRef<Settings> settings() { return get<3, Settings>(); }
  HRESULT navigate(const wchar_t* uri) { return call<5>(uri); }
  HRESULT on_navigation(OnNavigation::Body body) {
    return subscribe<7, OnNavigation>(std::move(body));
  }
  HRESULT on_process_failed(OnProcessFailed::Body body) {
    return subscribe<25, OnProcessFailed>(std::move(body));
  }
  HRESULT add_start_script(const wchar_t* script, ScriptAdded* done) {
    return call<27>(script, done);
  }
  HRESULT post_text(const wchar_t* message) { return call<33>(message); }
  HRESULT on_message(OnMessage::Body body) { return subscribe<34, OnMessage>(std::move(body)); }
  HRESULT on_new_window(OnNewWindow::Body body) {
    return subscribe<44, OnNewWindow>(std::move(body));
  }
  HRESULT on_resource(OnResource::Body body) { return subscribe<55, OnResource>(std::move(body)); }
  HRESULT add_resource_filter(const wchar_t* pattern) { return call<57>(pattern, ALL_RESOURCES); }
};

struct Controller4 : Object {
  HRESULT allow_external_drop(BOOL on) { return call<37>(on); }
};

struct Controller : Object {
  static constexpr int FOCUS_BY_PROGRAM = 0;

  HRESULT set_visible(BOOL visible) { return call<4>(visible); }
  HRESULT set_bounds(RECT bounds) { return call<6>(bounds); }
  HRESULT take_focus() { return call<12>(FOCUS_BY_PROGRAM); }
  HRESULT parent_moved() { return call<23>(); }
  HRESULT close() { return call<24>(); }
  ComRef<View> view() { return get<25, View>(); }
  // Null with an older runtime.
  ComRef<Controller4> version4() { return get<0, Controller4>(&CONTROLLER4); }
};

struct Environment : Object {
  using ControllerCompleted = Callback<CONTROLLER_COMPLETED, HRESULT, Controller*>;

  HRESULT create_controller(HWND parent, ControllerCompleted* done) {
    return call<3>(parent, done);
  }
  ComRef<Object> create_response(IStream* body, int status, const wchar_t* reason,
                                 const wchar_t* headers) {
    return get<4, Object>(body, status, reason, headers);
  }
};

using EnvironmentCompleted = Callback<ENVIRONMENT_COMPLETED, HRESULT, Environment*>;

// CreateCoreWebView2EnvironmentWithOptions, which the loader exports.
using CreateEnvironment = HRESULT STDAPICALLTYPE(const wchar_t* browser_folder,
                                                 const wchar_t* profile_folder, IUnknown* options,
                                                 EnvironmentCompleted* done);

}  // namespace ruze::desktop::webview2
