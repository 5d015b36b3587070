// The ceiling stops whatever a reader allocates without asking its budget: on its own thread, and
// on the thread that reads a PDF for it.

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "ruze-content/extract.h"
#include "ruze-content/extract/ceiling.h"
#include "ruze-content/extract/inflate.h"
#include "ruze-content/extract/limits.h"
#include "ruze-content/pdf/worker.h"
#include "ruze-content/tests/deflate.h"
#include "ruze-content/tests/peak.h"
#include "tests/support/expect.h"

namespace ruze::content {
namespace {

constexpr size_t CEILING = 32 * MIB;

// A reader that forgets its budget: it keeps every block that it makes.
Result<std::string> hoard(size_t blocks) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < blocks; ++i) kept.emplace_back(MIB, 'x');
  return std::string("done");
}

TEST(MemoryCeiling, EndsAReaderThatGoesAroundItsBudget) {
  const auto account = std::make_shared<AllocationAccount>(CEILING);
  const Result<std::string> stopped = charged_to(account, [] { return hoard(1000); });
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(is_ceiling_error(stopped.error()));
  EXPECT_EQ(stopped.error().full(),
            "document needs more memory than content extraction allows (32 MiB)");
  EXPECT_LE(account->peak(), static_cast<int64_t>(CEILING));
  EXPECT_GT(account->peak(), static_cast<int64_t>(CEILING - 2 * MIB));

  // What was freed on the way out was taken back, so the same account still serves a reader that
  // keeps within it.
  EXPECT_EQ(test::ok(charged_to(account, [] { return hoard(20); })), "done");
}

TEST(MemoryCeiling, CountsWhatIsHeldNotWhatWasEverMade) {
  const auto account = std::make_shared<AllocationAccount>(CEILING);
  const auto churn = [] {
    for (int i = 0; i < 100; ++i) (void)hoard(10);
    return hoard(25);
  };
  EXPECT_EQ(test::ok(charged_to(account, churn)), "done");
  EXPECT_LT(account->peak(), static_cast<int64_t>(CEILING));
}

TEST(MemoryCeiling, StopsTheThreadThatReadsAPdf) {
  const auto hoarding_parser = [](std::string_view, size_t, const StopFlag&) {
    return hoard(1000);
  };
  const auto account = std::make_shared<AllocationAccount>(CEILING);
  const Result<std::string> stopped = charged_to(
      account, [&] { return pdf::extract_on_worker("%PDF", StopFlag(), hoarding_parser); });
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(is_ceiling_error(stopped.error())) << stopped.error().full();
  EXPECT_LE(account->peak(), static_cast<int64_t>(CEILING));
}

TEST(MemoryCeiling, CountsWhatALibraryInCAllocates) {
  const std::string packed = test::deflate_raw("hello");
  const int64_t peak =
      test::peak_memory_of([&] { EXPECT_EQ(inflate_raw(packed, 100).data, "hello"); });
  EXPECT_GT(peak, 7 * 1024);  // the decompressor's state, and its window
}

TEST(MemoryCeiling, LeavesARealDocumentItsText) {
  const std::string html = "<p>" + std::string(MAX_TEXT_SIZE, 'a') + "</p>";
  const std::string text = test::ok(office::extract_from_bytes(DocKind::Html, html, StopFlag()));
  EXPECT_EQ(text.size(), MAX_TEXT_SIZE);
}

}  // namespace
}  // namespace ruze::content
