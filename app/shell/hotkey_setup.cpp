#include "app/shell/hotkey_setup.h"

#include "ruze-base/log.h"

namespace ruze::app {
namespace {

constexpr log::Target LOG{"krv_duvoro"};

Result<std::unique_ptr<desktop::HotkeyThread>> start_hotkey(desktop::Desktop& desktop,
                                                            std::string_view text) {
  if (text.empty()) return nullptr;
  const desktop::Hotkey hotkey = TRY(desktop::parse_hotkey(text));
  auto thread = TRY(desktop.register_hotkey(text, hotkey));
  LOG.info("hotkey {} registered", text);
  return thread;
}

}  // namespace

void setup_hotkey(AppState& state) {
  const auto desktop = state.app_handle();
  if (!desktop) return;

  // The text is read under this lock, so that of overlapping calls the last sees the newest.
  const auto thread = state.hotkey_thread.lock();
  const std::string text = state.settings.read()->hotkey;
  thread->reset();

  if (auto started = start_hotkey(*desktop, text)) {
    *thread = std::move(*started);
    state.hotkey_error.lock()->reset();
  } else {
    LOG.warn("hotkey {}: {}", text, started.error());
    *state.hotkey_error.lock() = started.error().full();
  }
}

}  // namespace ruze::app
