// In a process-id namespace of its own, where a process may choose the next id, a stranger is given
// the id of the process that is held.
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>

#include <gmock/gmock.h>

#include <cstdio>
#include <string>

#include "ruze-platform/process.h"

namespace ruze::platform {
namespace {

using namespace std::chrono_literals;

constexpr int NO_NAMESPACE = 77;

// The first process of the namespace: 0 when the held process was not mistaken for the stranger.
int give_its_id_away() {
  auto child = Process::spawn("sleep", {"60"});
  if (!child) return 1;
  auto held = HeldProcess::open(child->id());
  if (!held) return 2;
  child->kill();
  if (!child->wait()) return 3;
  const int next = open("/proc/sys/kernel/ns_last_pid", O_WRONLY);
  const std::string before = std::to_string(child->id() - 1);
  if (next < 0 || write(next, before.data(), before.size()) < 0) return NO_NAMESPACE;
  close(next);
  auto stranger = Process::spawn("sleep", {"60"});
  if (!stranger || stranger->id() != child->id()) return 4;
  const Result<bool> ended = held->wait_for_end(0ms);
  stranger->kill();
  (void)stranger->wait();
  return ended && *ended ? 0 : 5;
}

int exit_code(pid_t process) {
  int status = 0;
  if (waitpid(process, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(HeldProcess, IsNotTakenForAStrangerThatGetsItsId) {
  const pid_t outside = fork();
  if (outside == 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) _exit(NO_NAMESPACE);
    const pid_t first = fork();
    if (first == 0) _exit(give_its_id_away());
    _exit(first < 0 ? 6 : exit_code(first));
  }
  ASSERT_GT(outside, 0);
  const int code = exit_code(outside);
  if (code == NO_NAMESPACE) GTEST_SKIP() << "this machine gives a test no process-id namespace";
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace ruze::platform
