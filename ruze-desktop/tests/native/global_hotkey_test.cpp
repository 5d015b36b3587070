#include "ruze-desktop/native/global_hotkey.h"

#include <gtest/gtest.h>

#include "tests/support/expect.h"

namespace ruze::desktop {
namespace {

// A combination that no other test, and no desktop, holds.
constexpr std::string_view TEXT = "Ctrl+Shift+Alt+F12";

TEST(GlobalHotkey, BelongsToOneRegistrationAtATime) {
  const Hotkey hotkey = test::ok(parse_hotkey(TEXT));
  auto first = start_hotkey_thread(TEXT, hotkey, [] {});
  ASSERT_TRUE(first) << first.error().full();
  EXPECT_EQ(test::error_of(start_hotkey_thread(TEXT, hotkey, [] {})),
            "hotkey Ctrl+Shift+Alt+F12 is already used by another program (error 1409)");
  // Given back once its thread has ended, so that a new setting can take it at once.
  first->reset();
  EXPECT_TRUE(start_hotkey_thread(TEXT, hotkey, [] {}));
}

}  // namespace
}  // namespace ruze::desktop
