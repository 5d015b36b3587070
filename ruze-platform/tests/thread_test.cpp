#include "ruze-platform/thread.h"

#include <gmock/gmock.h>

#include "tests/support/expect.h"

namespace ruze::platform {
namespace {

TEST(Thread, GetsTheStackItAsksFor) {
  bool ran = false;
  const auto use_12_mib = [&] {
    volatile char block[12 << 20];
    for (size_t at = sizeof block; at > 0; at -= 4096) block[at - 1] = 1;
    ran = block[4095] == 1;
  };
  test::ok(test::ok(Thread::spawn("a name longer than Linux takes", use_12_mib, 16 << 20)).join());
  EXPECT_TRUE(ran);
}

TEST(Thread, APanicEndsOnlyItsOwnThread) {
  Thread thread = test::ok(Thread::spawn("doomed", [] { throw std::runtime_error("boom"); }));
  EXPECT_EQ(test::error_of(thread.join()), "boom");
}

}  // namespace
}  // namespace ruze::platform
