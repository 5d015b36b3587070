// The hotkey is a key grab on the root window, over a connection of the hotkey thread's own.
#include "ruze-desktop/native/global_hotkey.h"

#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <span>

#include "ruze-base/ascii.h"
#include "ruze-platform/linux/descriptor.h"
#include "ruze-platform/os_error.h"

namespace ruze::desktop {
namespace {

constexpr uint32_t HOTKEY_ALREADY_REGISTERED = 1409;  // Windows' code for the same case

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// Owns a reply, an event or an error.
template <class T>
auto received(T* item) {
  return std::unique_ptr<T, void (*)(void*)>(item, std::free);
}

struct Translation {
  uint32_t windows;
  uint32_t x11;
};

constexpr Translation MODIFIERS[] = {
    {modifier::Alt, XCB_MOD_MASK_1},
    {modifier::Control, XCB_MOD_MASK_CONTROL},
    {modifier::Shift, XCB_MOD_MASK_SHIFT},
    {modifier::Win, XCB_MOD_MASK_4},
};

// Caps Lock and Num Lock count as modifiers, so the key is grabbed with each mixture of them.
constexpr uint16_t LOCKS[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                              XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

constexpr Translation NAMED_KEYS[] = {
    {0x08, XK_BackSpace},   {0x09, XK_Tab},       {0x0D, XK_Return},       {0x13, XK_Pause},
    {0x1B, XK_Escape},      {0x20, XK_space},     {0x21, XK_Page_Up},      {0x22, XK_Page_Down},
    {0x23, XK_End},         {0x24, XK_Home},      {0x25, XK_Left},         {0x26, XK_Up},
    {0x27, XK_Right},       {0x28, XK_Down},      {0x2C, XK_Print},        {0x2D, XK_Insert},
    {0x2E, XK_Delete},      {0xBA, XK_semicolon}, {0xBB, XK_equal},        {0xBC, XK_comma},
    {0xBD, XK_minus},       {0xBE, XK_period},    {0xBF, XK_slash},        {0xC0, XK_grave},
    {0xDB, XK_bracketleft}, {0xDC, XK_backslash}, {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

xcb_keysym_t symbol_of(uint32_t key) {
  if (key >= key_code::F1 && key <= key_code::F24) return XK_F1 + (key - key_code::F1);
  if (key >= key_code::Numpad0 && key <= key_code::Numpad9) {
    return XK_KP_0 + (key - key_code::Numpad0);
  }
  const auto* named = std::ranges::find(NAMED_KEYS, key, &Translation::windows);
  // The symbol of a letter or a digit is its character.
  return named != std::end(NAMED_KEYS) ? named->x11 : ascii::to_lower(static_cast<char>(key));
}

uint16_t mask_of(uint32_t modifiers) {
  uint16_t mask = 0;
  for (const Translation& modifier : MODIFIERS) {
    if (modifiers & modifier.windows) mask |= modifier.x11;
  }
  return mask;
}

// The first key of the keyboard that bears the symbol.
std::optional<xcb_keycode_t> find_key(xcb_connection_t* server, xcb_keysym_t symbol) {
  const xcb_setup_t* setup = xcb_get_setup(server);
  const auto request = xcb_get_keyboard_mapping(server, setup->min_keycode,
                                                setup->max_keycode - setup->min_keycode + 1);
  const auto layout = received(xcb_get_keyboard_mapping_reply(server, request, nullptr));
  if (!layout) return std::nullopt;
  const std::span symbols(xcb_get_keyboard_mapping_keysyms(layout.get()),
                          xcb_get_keyboard_mapping_keysyms_length(layout.get()));
  const auto found = std::ranges::find(symbols, symbol);
  if (found == symbols.end()) return std::nullopt;
  return setup->min_keycode + (found - symbols.begin()) / layout->keysyms_per_keycode;
}

xcb_window_t root_window(xcb_connection_t* server) {
  return xcb_setup_roots_iterator(xcb_get_setup(server)).data->root;
}

Result<> grab(xcb_connection_t* server, Hotkey hotkey) {
  const auto key =
      xcb_connection_has_error(server) ? std::nullopt : find_key(server, symbol_of(hotkey.key));
  if (!key) return fail(platform::os_error(platform::os_code::NotSupported));
  for (const uint16_t locks : LOCKS) {
    const auto request =
        xcb_grab_key_checked(server, false, root_window(server), mask_of(hotkey.modifiers) | locks,
                             *key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (received(xcb_request_check(server, request))) {
      return fail(platform::os_error(HOTKEY_ALREADY_REGISTERED));
    }
  }
  return {};
}

// Waits for the server, so that the key is free when this thread has ended.
void ungrab(xcb_connection_t* server) {
  const auto request =
      xcb_ungrab_key_checked(server, XCB_GRAB_ANY, root_window(server), XCB_MOD_MASK_ANY);
  received(xcb_request_check(server, request));
}

void report_presses(xcb_connection_t* server, int stop, const std::function<void()>& on_press) {
  // A key that is held repeats as a release and a press with the same time.
  std::optional<xcb_timestamp_t> released;
  pollfd sources[] = {{stop, POLLIN}, {xcb_get_file_descriptor(server), POLLIN}};
  do {
    while (const auto event = received(xcb_poll_for_event(server))) {
      const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
      if (event->response_type == XCB_KEY_RELEASE) released = key->time;
      if (event->response_type == XCB_KEY_PRESS && key->time != released) on_press();
    }
  } while (!xcb_connection_has_error(server) &&
           TEMP_FAILURE_RETRY(poll(sources, std::size(sources), -1)) > 0 && !sources[0].revents);
}

}  // namespace

Result<> listen_for_hotkey(Hotkey hotkey, const std::function<void(StopListening)>& on_registered,
                           const std::function<void()>& on_press) {
  const auto stop = std::make_shared<platform::Descriptor>(eventfd(0, EFD_CLOEXEC));
  if (!*stop) return fail(platform::last_os_error());
  const Connection server(xcb_connect(nullptr, nullptr), xcb_disconnect);
  TRY(grab(server.get(), hotkey));
  on_registered([stop] { eventfd_write(stop->get(), 1); });
  report_presses(server.get(), stop->get(), on_press);
  if (!xcb_connection_has_error(server.get())) ungrab(server.get());
  return {};
}

}  // namespace ruze::desktop
