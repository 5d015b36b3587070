/*
 * Turns the text of a hotkey into modifier flags and one virtual-key code. `parse_hotkey` has
 * `names_in` cut the text at each "+" and lower-case the pieces, then tries each name as a
 * modifier and after that as a key. The tables hold lower-case names, so a look-up relies on that
 * step. The only state outside a call is these constant tables.
 */
#include "ruze-desktop/hotkey.h"

#include <optional>
#include <span>

#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"
#include "ruze-base/unicode.h"

namespace ruze::desktop {
namespace {

struct NamedCode {
  std::string_view name;
  uint32_t code;
};

constexpr NamedCode MODIFIERS[] = {
    {"alt", modifier::Alt},      {"option", modifier::Alt},      {"ctl", modifier::Control},
    {"ctrl", modifier::Control}, {"control", modifier::Control}, {"shift", modifier::Shift},
    {"win", modifier::Win},      {"cmd", modifier::Win},         {"meta", modifier::Win},
    {"super", modifier::Win},    {"windows", modifier::Win},
};

// Serves "=" and "plus" alike, so "Ctrl+=" and "Ctrl++" give equal hotkeys.
constexpr uint32_t PLUS = 0xBB;

constexpr NamedCode KEYS[] = {
    {"'", 0xDE},         {",", 0xBC},        {"-", 0xBD},           {".", 0xBE},
    {"/", 0xBF},         {";", 0xBA},        {"=", PLUS},           {"[", 0xDB},
    {"\\", 0xDC},        {"]", 0xDD},        {"`", 0xC0},           {"up", 0x26},
    {"arrowup", 0x26},   {"down", 0x28},     {"arrowdown", 0x28},   {"left", 0x25},
    {"arrowleft", 0x25}, {"right", 0x27},    {"arrowright", 0x27},  {"tab", 0x09},
    {"esc", 0x1B},       {"escape", 0x1B},   {"ins", 0x2D},         {"insert", 0x2D},
    {"del", 0x2E},       {"delete", 0x2E},   {"end", 0x23},         {"home", 0x24},
    {"pgup", 0x21},      {"pageup", 0x21},   {"pgdn", 0x22},        {"pagedown", 0x22},
    {"space", 0x20},     {"spacebar", 0x20}, {"enter", 0x0D},       {"return", 0x0D},
    {"backspace", 0x08}, {"pause", 0x13},    {"printscreen", 0x2C}, {"plus", PLUS},
    {"minus", 0xBD},     {"tilde", 0xC0},    {"backtick", 0xC0},    {"backquote", 0xC0},
};

// Keys that are named by a prefix and a number.
struct KeyRun {
  std::string_view prefix;
  uint32_t first_number, first_code, last_code;
};

constexpr KeyRun KEY_RUNS[] = {
    {"f", 1, key_code::F1, key_code::F24},
    {"numpad", 0, key_code::Numpad0, key_code::Numpad9},
    {"num", 0, key_code::Numpad0, key_code::Numpad9},
};

std::optional<uint32_t> look_up(std::span<const NamedCode> table, std::string_view name) {
  const auto found = std::ranges::find(table, name, &NamedCode::name);
  return found == table.end() ? std::nullopt : std::optional(found->code);
}

// Takes a lower-case name. A single letter or digit becomes its upper-case character, so "a" gives
// 0x41 and "f" is the letter, not a function key.
std::optional<uint32_t> key_named(std::string_view name) {
  if (name.size() == 1 && ascii::is_alphanumeric(name[0])) return ascii::to_upper(name[0]);
  for (const KeyRun& run : KEY_RUNS) {
    if (!name.starts_with(run.prefix)) continue;
    const auto number = parse_number<uint8_t>(name.substr(run.prefix.size()));
    // Without the lower bound "f0" would give 0x6F, which the check against `last_code` lets
    // through.
    if (!number || *number < run.first_number) continue;
    // "f5" gives 0x70 + 5 - 1 = 0x74; "f25" gives 0x88, beyond 0x87, and so ends as an unknown
    // name.
    const uint32_t code = run.first_code + *number - run.first_number;
    if (code <= run.last_code) return code;
  }
  return look_up(KEYS, name);
}

// The lower-cased names in `text`. A "+" or "++" at its end is the plus key.
std::vector<std::string> names_in(std::string_view text) {
  std::vector<std::string> names;
  for (const std::string_view piece : split(text, '+'))
    names.push_back(ascii::to_lower(trim(piece)));
  // "Ctrl++" splits into "ctrl", "" and "": both empty pieces go and "plus" comes in. A lone "+"
  // leaves the list empty before that.
  if (names.size() > 1 && names.back().empty()) {
    names.pop_back();
    if (names.back().empty()) names.pop_back();
    names.emplace_back("plus");
  }
  return names;
}

}  // namespace

Result<Hotkey> parse_hotkey(std::string_view text) {
  const auto invalid = [&] { return fail("invalid hotkey \"{}\"", text); };
  uint32_t modifiers = 0;
  std::optional<uint32_t> key;
  for (const std::string& name : names_in(text)) {
    if (const auto flag = look_up(MODIFIERS, name)) {
      modifiers |= *flag;
      continue;
    }
    // A second key is an error, while a repeated modifier merely sets its flag again.
    if (key) return invalid();
    key = key_named(name);
    if (!key) return invalid();
  }
  if (!key) return invalid();
  const bool is_function_key = *key >= key_code::F1 && *key <= key_code::F24;
  if (modifiers == 0 && !is_function_key) return invalid();
  return Hotkey{modifiers, *key};
}

}  // namespace ruze::desktop
