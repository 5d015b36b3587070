#include <gtest/gtest.h>

#include "ruze-desktop/native/linux/webview.h"

namespace ruze::desktop {
namespace {

std::string data_of(GVariant* arguments) {
  const char* text = nullptr;
  EXPECT_TRUE(g_variant_lookup(arguments, "data", "&s", &text));
  return text ? text : "";
}

// Every reply and event goes through here: one left floating is never freed, and the window
// program grows with each search typed.
TEST(PageMessage, IsOwnedByTheCallerAndValidText) {
  const struct {
    std::string message;
    std::string data;
  } cases[] = {
      {R"({"id":7,"result":[]})", R"({"id":7,"result":[]})"},
      {"{\"event\":\"a\xff\"}", "{\"event\":\"a\xef\xbf\xbd\"}"},
      {"", ""},
  };
  for (const auto& [message, data] : cases) {
    const OwnedVariant arguments = page_message_arguments(message);
    EXPECT_FALSE(g_variant_is_floating(arguments.get())) << message;
    EXPECT_EQ(data_of(arguments.get()), data);
  }
}

}  // namespace
}  // namespace ruze::desktop
