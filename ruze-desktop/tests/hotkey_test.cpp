#include "ruze-desktop/hotkey.h"

#include <gtest/gtest.h>

#include "tests/support/expect.h"

namespace ruze::desktop {
namespace {

TEST(Hotkey, ReadsModifiersAndOneKey) {
  const std::pair<const char*, Hotkey> cases[] = {
      {"Ctrl+Alt+Space", {3, 0x20}},
      {" ctrl +\u00A0alt + SPACEBAR", {3, 0x20}},
      {"k+Super+option", {9, 'K'}},
      {"Shift+Shift+7", {4, '7'}},
      {"Ctrl++", {2, 0xBB}},
      {"Ctrl+", {2, 0xBB}},
      {"Ctrl+Plus", {2, 0xBB}},
      {"Ctrl+\\", {2, 0xDC}},
      {"Ctrl+F", {2, 'F'}},
      {"F5", {0, 0x74}},
      {"F24", {0, 0x87}},
      {"Ctrl+F01", {2, 0x70}},
      {"Alt+Num7", {1, 0x67}},
      {"Alt+Numpad0", {1, 0x60}},
  };
  for (const auto& [text, hotkey] : cases) EXPECT_EQ(test::ok(parse_hotkey(text)), hotkey) << text;
}

TEST(Hotkey, RefusesAnythingElseAndQuotesItAsWritten) {
  for (const std::string text :
       {"", "+", "A", "Space", "Ctrl+Alt", "Ctrl+A+B", "Ctrl++A", "Ctrl+A+", "Ctrl+++", "+Ctrl+A",
        "Ctrl+F0", "Ctrl+F25", "Ctrl+F257", "Ctrl+F-1", "Ctrl+Num10", "Ctrl+Numpad",
        " Ctrl + ž "}) {
    EXPECT_EQ(test::error_of(parse_hotkey(text)), "invalid hotkey \"" + text + "\"");
  }
}

}  // namespace
}  // namespace ruze::desktop
