// The wait for a PDF reading on its own thread: its answer, or one of the messages of a wait that
// ended without one.

#include <gmock/gmock.h>

#include <stdexcept>
#include <thread>

#include "ruze-content/pdf/worker.h"
#include "tests/support/expect.h"
#include "tests/support/manual_clock.h"

namespace ruze::content::pdf {
namespace {

using test::error_of;

// A reading that takes until it is told to stop, and then says so.
Result<std::string> until_stopped(const StopFlag& stop) {
  while (!stop.requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return timed_out();
}

TEST(PdfWorker, PassesOnTheAnswer) {
  const auto text = [](std::string_view bytes, size_t cap, const StopFlag&) -> Result<std::string> {
    return fmt::format("{} {}", bytes, cap);
  };
  EXPECT_EQ(test::ok(extract_on_worker("text", StopFlag(), text)), "text 8388608");
  const auto encrypted = [](std::string_view, size_t, const StopFlag&) -> Result<std::string> {
    return fail("encrypted");
  };
  EXPECT_EQ(error_of(extract_on_worker("", StopFlag(), encrypted)), "encrypted");
}

TEST(PdfWorker, SurvivesAPanic) {
  const auto panics = [](std::string_view, size_t, const StopFlag&) -> Result<std::string> {
    throw std::out_of_range("index");
  };
  EXPECT_EQ(error_of(extract_on_worker("", StopFlag(), panics)), "pdf: parser panicked");
}

TEST(PdfWorker, StopsTheReadingWhenCancelled) {
  const StopFlag cancel, stopped;
  const auto reading = [&](std::string_view, size_t, const StopFlag& stop) {
    cancel.request();
    const Result<std::string> result = until_stopped(stop);
    stopped.request();
    return result;
  };
  EXPECT_EQ(error_of(extract_on_worker("", cancel, reading)), "pdf: cancelled");
  EXPECT_TRUE(test::eventually([&] { return stopped.requested(); }));
}

TEST(PdfWorker, GivesUpAfterThirtySeconds) {
  test::ManualClock clock;
  const StopFlag stopped;
  // The reading's first act moves the clock on, before the waiting side may have looked at it.
  const auto reading = [&](std::string_view, size_t, const StopFlag& stop) {
    clock.advance(std::chrono::seconds(30));
    const Result<std::string> result = until_stopped(stop);
    stopped.request();
    return result;
  };
  EXPECT_EQ(error_of(extract_on_worker("", StopFlag(), reading, clock)), "pdf: timeout");
  EXPECT_TRUE(test::eventually([&] { return stopped.requested(); }));
}

}  // namespace
}  // namespace ruze::content::pdf
