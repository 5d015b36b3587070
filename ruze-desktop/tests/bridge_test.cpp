#include "ruze-desktop/bridge.h"

#include <gtest/gtest.h>

namespace ruze::desktop::bridge {
namespace {

TEST(Bridge, SplitsACallAtItsFirstTwoSpaces) {
  const auto call = parse_call(R"(281474976710655 duvoro {"query":"a b"})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->id, 281474976710655U);
  EXPECT_EQ(call->command, "duvoro");
  EXPECT_EQ(call->arguments, R"({"query":"a b"})");

  for (const char* message : {"", "7", "7 status", " status {}", "-1 status {}", "x status {}"}) {
    EXPECT_FALSE(parse_call(message)) << message;
  }
}

TEST(Bridge, RepliesWithTheWholeErrorAsAString) {
  EXPECT_EQ(reply_message(7, fail(Error(R"(no "D:\")").context("opening"))),
            R"({"id":7,"error":"opening: no \"D:\\\""})");
}

}  // namespace
}  // namespace ruze::desktop::bridge
