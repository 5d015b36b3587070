// Claims of one instance, each on a thread of its own as each start has its own process: on
// Windows the instance is the thread that claimed it.
#include "ruze-desktop/native/single_instance.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "ruze-platform/process.h"
#include "tests/support/expect.h"
#include "tests/support/files.h"
#include "tests/support/scoped_variable.h"

namespace ruze::desktop {
namespace {

using namespace std::chrono_literals;

// Long enough never to run out in a test that passes.
constexpr auto NEVER = std::chrono::milliseconds(60s);

// A name of this test program's own. The Linux build keeps its locks in a folder of the tests'.
std::string instance_name(std::string_view test) {
  static const test::TempDir runtime;
  static const test::ScopedVariable runtime_variable("XDG_RUNTIME_DIR", runtime.native());
  return fmt::format("KRVDuvoroTest{}-{}", test, platform::current_process_id());
}

// A start whose claim lives on its own thread until `end` is called, as a process until it ends.
class Start {
 public:
  explicit Start(std::string name) : name_(std::move(name)) {
    thread_ = std::jthread([this] {
      std::optional<InstanceClaim> claim = test::ok(InstanceClaim::make(name_));
      claimed_.set_value(claim->state());
      if (ready_.get_future().get()) claim->announce_ready();
      ended_.get_future().wait();
    });
    state_ = claimed_.get_future().get();
  }
  ~Start() { end(); }

  Instance state() const { return state_; }
  void announce_ready() {
    ready_told_ = true;
    ready_.set_value(true);
  }
  void end() {
    if (std::exchange(ending_, true)) return;
    if (!ready_told_) ready_.set_value(false);
    ended_.set_value();
    thread_.join();
  }

 private:
  const std::string name_;
  std::promise<Instance> claimed_;
  std::promise<bool> ready_;
  std::promise<void> ended_;
  bool ready_told_ = false;
  bool ending_ = false;
  Instance state_ = Instance::Busy;
  std::jthread thread_;
};

// What a start of its own finds, after waiting up to `limit`.
Instance start_and_wait(const std::string& name, std::chrono::milliseconds limit) {
  return std::async(std::launch::async,
                    [&] { return test::ok(InstanceClaim::make(name)).wait_for_instance(limit); })
      .get();
}

TEST(SingleInstance, ALaterStartWaitsForTheWindowOfTheInstance) {
  const std::string name = instance_name("Ready");
  Start first(name);
  ASSERT_EQ(first.state(), Instance::Owned);
  InstanceClaim second = test::ok(InstanceClaim::make(name));
  ASSERT_EQ(second.state(), Instance::Busy);
  // Not ready yet: the wait runs out.
  EXPECT_EQ(second.wait_for_instance(0ms), Instance::Busy);

  first.announce_ready();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(second.wait_for_instance(NEVER), Instance::Busy);
  EXPECT_LT(std::chrono::steady_clock::now() - start, NEVER / 2);
  EXPECT_EQ(start_and_wait(name, NEVER), Instance::Busy);
}

TEST(SingleInstance, AnInstanceThatEndsBeforeItsWindowLeavesThePlaceToTheOneWaiting) {
  const std::string name = instance_name("Ended");
  std::optional<Start> first(std::in_place, name);
  ASSERT_EQ(first->state(), Instance::Owned);
  InstanceClaim second = test::ok(InstanceClaim::make(name));
  ASSERT_EQ(second.state(), Instance::Busy);
  // A third start, waiting too.
  Start third(name);
  ASSERT_EQ(third.state(), Instance::Busy);

  first.reset();
  EXPECT_EQ(second.wait_for_instance(NEVER), Instance::Owned);
  EXPECT_EQ(start_and_wait(name, 0ms), Instance::Busy);
  // The new instance's window is what a later start waits for.
  second.announce_ready();
  EXPECT_EQ(start_and_wait(name, NEVER), Instance::Busy);
}

TEST(SingleInstance, AStartAfterTheInstanceEndedIsTheInstanceWhileAnotherStillWaits) {
  const std::string name = instance_name("After");
  std::optional<Start> first(std::in_place, name);
  InstanceClaim waiting = test::ok(InstanceClaim::make(name));
  ASSERT_EQ(waiting.state(), Instance::Busy);
  first.reset();

  Start next(name);
  EXPECT_EQ(next.state(), Instance::Owned);
  next.announce_ready();
  EXPECT_EQ(waiting.wait_for_instance(NEVER), Instance::Busy);
}

TEST(SingleInstance, StartsAtOnceLeaveExactlyOneInstance) {
  const std::string name = instance_name("AtOnce");
  for (int round = 0; round < 20; ++round) {
    std::vector<std::future<std::unique_ptr<Start>>> starting;
    for (int i = 0; i < 4; ++i) {
      starting.push_back(
          std::async(std::launch::async, [&] { return std::make_unique<Start>(name); }));
    }
    std::vector<std::unique_ptr<Start>> starts;
    for (auto& start : starting) starts.push_back(start.get());
    EXPECT_EQ(std::ranges::count(starts, Instance::Owned, &Start::state), 1) << "round " << round;
  }
}

}  // namespace
}  // namespace ruze::desktop
