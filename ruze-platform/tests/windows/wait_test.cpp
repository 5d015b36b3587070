#include "ruze-platform/windows/wait.h"

#include <gmock/gmock.h>

#include "ruze-platform/os_error.h"
#include "ruze-platform/windows/handle.h"
#include "tests/support/expect.h"

namespace ruze::platform {
namespace {

using namespace std::chrono_literals;

TEST(WaitForSignal, TellsATimeOutFromAFailure) {
  const Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  EXPECT_FALSE(test::ok(wait_for_signal(event.get(), 10ms)));
  SetEvent(event.get());
  EXPECT_TRUE(test::ok(wait_for_signal(event.get(), 10ms)));
  // A watch that took this for a time-out would wait again at once, and so for ever.
  EXPECT_EQ(wait_for_signal(nullptr, 10ms).error().os_code(), os_code::InvalidHandle);
}

}  // namespace
}  // namespace ruze::platform
