// The text of a hotkey, such as "Ctrl+Alt+Space", as Windows' codes. Any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "ruze-base/result.h"

namespace ruze::desktop {

namespace modifier {
inline constexpr uint32_t Alt = 1;
inline constexpr uint32_t Control = 2;
inline constexpr uint32_t Shift = 4;
inline constexpr uint32_t Win = 8;
}  // namespace modifier

// The virtual-key codes at which a run of keys starts. Letters and digits are their own codes.
namespace key_code {
inline constexpr uint32_t Numpad0 = 0x60;
inline constexpr uint32_t Numpad9 = 0x69;
inline constexpr uint32_t F1 = 0x70;
inline constexpr uint32_t F24 = 0x87;
}  // namespace key_code

struct Hotkey {
  uint32_t modifiers = 0;
  uint32_t key = 0;  // a virtual-key code

  bool operator==(const Hotkey&) const = default;
};

// Modifiers and one key, joined by "+" in any order. Only a function key may stand alone.
Result<Hotkey> parse_hotkey(std::string_view text);

}  // namespace ruze::desktop
