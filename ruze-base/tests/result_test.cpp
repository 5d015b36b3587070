/*
 * Wraps one failure twice and checks that the newest message comes first and the code of the
 * innermost error is kept.
 */
#include "ruze-base/result.h"

#include <gmock/gmock.h>

namespace ruze {
namespace {

TEST(Error, ContextWrapsOutwardsAndKeepsTheCode) {
  const Result<int> failed = fail(Error("denied", 5));
  const Error error = with_context(with_context(failed, "read at {}", 0), "boot sector").error();
  EXPECT_EQ(error.message(), "boot sector");
  EXPECT_EQ(fmt::format("{}", error), "boot sector: read at 0: denied");
  EXPECT_EQ(error.os_code(), 5u);
}

}  // namespace
}  // namespace ruze
