// Runs the bodies of commands. A task that finds no idle thread gets a new one, so a dialog left
// open never holds up a search; a thread that has been idle for a while ends. Any thread.
#pragma once

#include <functional>
#include <memory>

#include "ruze-base/result.h"

namespace ruze::app {

// Destroying the pool waits for nothing: tasks that were accepted still run.
class BlockingPool {
 public:
  BlockingPool();
  ~BlockingPool();

  // Fails when the system gives no thread; the task is then dropped without having run.
  Result<> run(std::move_only_function<void()> task);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace ruze::app
