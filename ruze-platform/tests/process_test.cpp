#include "ruze-platform/process.h"

#include <gmock/gmock.h>

#include <thread>

#include "ruze-platform/environment.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"
#include "tests/support/scoped_variable.h"

namespace ruze::platform {
namespace {

using namespace std::chrono_literals;
using test::ok;

// Set for a second process of this test program, which then only waits to be ended.
constexpr char WAITER[] = "DUVORO_TEST_WAITER";

TEST(HeldProcess, SeesTheEndOfTheProcessItHolds) {
  if (environment_variable(WAITER)) return std::this_thread::sleep_for(5min);

  const test::ScopedVariable waiter(WAITER, "1");
  ProcessId gone = 0;
  {
    Process child = ok(Process::spawn(test::this_program(), {"--gtest_filter=HeldProcess.*"}));
    HeldProcess held = ok(HeldProcess::open(child.id()));
    EXPECT_FALSE(ok(held.wait_for_end(50ms)));
    child.kill();
    EXPECT_TRUE(ok(held.wait_for_end(1min)));
    EXPECT_TRUE(ok(held.wait_for_end(0ms)));
    EXPECT_NE(ok(child.wait()), 0);
    gone = child.id();
  }
  // Waited for and let go of, its id names nobody now.
  EXPECT_TRUE(ok(ok(HeldProcess::open(gone)).wait_for_end(0ms)));
}

}  // namespace
}  // namespace ruze::platform
