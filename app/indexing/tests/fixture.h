// An application state in a temporary folder, on a clock that only the test moves.
#pragma once

#include <gmock/gmock.h>

#include "app/indexing/content_handoff.h"
#include "app/indexing/volume_job.h"
#include "app/state/state.h"
#include "ruze-platform/thread.h"
#include "tests/support/expect.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/manual_clock.h"

namespace ruze::app {

using namespace std::chrono_literals;

class StateFixture : public testing::Test {
 protected:
  StateFixture() { state->set_app_handle(desktop); }

  // The clock and the log must outlive the threads that nobody joins.
  void TearDown() override {
    stop_content_indexer(*state);
    EXPECT_TRUE(test::eventually([&] { return state.use_count() == 1; }));
  }

  // Puts a file in the index, on a walked drive that is added when it is missing.
  void add_file(const std::string& path, const core::EntryMeta& meta = {}) {
    const IndexChange index(*state);
    const std::string root = path.substr(0, 3);
    if (!index->find_volume(root)) index->commit_volume({root, core::VolumeKind::Walk});
    ASSERT_TRUE(index->upsert_path(path, meta));
  }

  bool indexed(std::string_view path) const {
    return state->index.read()->lookup_path(path).has_value();
  }

  size_t times_logged(std::string_view text) const {
    return std::ranges::count_if(log.lines(), [&](auto& line) { return line.contains(text); });
  }

  const test::TempDir dir;
  test::ManualClock clock;
  test::LogCapture log;
  const std::shared_ptr<test::FakeDesktop> desktop = std::make_shared<test::FakeDesktop>();
  const std::shared_ptr<AppState> state =
      std::make_shared<AppState>(dir / "data", dir / "settings", false, clock);
};

// For the tests that run one volume worker.
class WorkerFixture : public StateFixture {
 protected:
  void TearDown() override {
    stop_worker();
    StateFixture::TearDown();
  }

  VolumeJob job_for(std::string root) const { return {state, std::move(root), stop}; }

  void start_worker(platform::Thread::Body body) {
    worker_ = test::ok(platform::Thread::spawn("worker", std::move(body)));
  }
  void join_worker() {
    if (worker_) test::ok(worker_->join());
  }
  void stop_worker() {
    stop.request();
    join_worker();
  }

  VolumeStatus volume() const {
    const std::vector<VolumeStatus> volumes = state->status_snapshot().volumes;
    return volumes.empty() ? VolumeStatus{} : volumes.front();
  }
  [[nodiscard]] bool reaches(VolumeState wanted) const {
    return test::eventually([&] { return !volume().root.empty() && volume().state == wanted; });
  }

  // Waits until the worker sleeps, having seen everything that happened before this call.
  void await_sleep() const {
    ASSERT_TRUE(
        test::eventually([&, before = clock.sleeps()] { return clock.sleeps() > before + 1; }));
  }
  // Ends the worker's pause of `duration`, and checks that a moment less does not.
  void pass_exactly(platform::Duration duration) {
    await_sleep();
    const size_t events = desktop->events("index-status").size();
    clock.advance(duration - 1ms);
    await_sleep();
    EXPECT_EQ(desktop->events("index-status").size(), events) << "the pause ended early";
    clock.advance(1ms);
    ASSERT_TRUE(test::eventually([&] { return desktop->events("index-status").size() > events; }));
  }

  const StopFlag stop;

 private:
  std::optional<platform::Thread> worker_;
};

}  // namespace ruze::app
