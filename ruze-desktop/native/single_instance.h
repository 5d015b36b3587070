// One running copy of the program for each signed-in user. Main thread only: on Windows the
// instance is the thread that claimed it, which has to live as long as the instance.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "ruze-base/result.h"

namespace ruze::desktop {

enum class Instance {
  Owned,  // until this process ends
  Busy,
};

// A try at being the instance called `name`, held for as long as the object lives. A claim that
// found the instance busy can wait for it: an instance that ends before its window is open leaves
// the place to the claim that waits, so a start never waits on a dead one and two starts at once
// leave exactly one.
class InstanceClaim {
 public:
  // The error says why that cannot be found out.
  static Result<InstanceClaim> make(std::string_view name);
  InstanceClaim(InstanceClaim&&) noexcept;
  InstanceClaim& operator=(InstanceClaim&&) noexcept;
  ~InstanceClaim();

  Instance state() const { return state_; }

  // Tells a later start that the window of this instance is open and can be brought forward.
  void announce_ready();

  // For a busy claim: waits up to `limit` until the instance has announced its window (Busy), or
  // has ended, which makes this claim the instance (Owned).
  Instance wait_for_instance(std::chrono::milliseconds limit);

  // For a busy claim: asks the instance to bring its window to the front, the main window of the
  // application context with this package name and title. A title alone is not enough, as a
  // folder of that name open in Explorer has it too.
  void ask_for_window(std::string_view package_name, std::string_view window_title);

 private:
  struct Objects;  // of the system, which the two builds hold differently
  InstanceClaim(std::unique_ptr<Objects> objects, Instance state);

  std::unique_ptr<Objects> objects_;
  Instance state_;
};

// The claim of this process, the others' way in: one try at being the instance called `name`.
Result<Instance> claim_instance(std::string_view name);

// Tells a later start that the window of this instance is open and can be brought forward.
void announce_instance_ready();

// After `claim_instance` answered `Busy`: waits, a while, until the instance has announced its
// window, and has it brought to the front (`ask_for_window`). `Owned` when the instance ended
// before that: this process is the instance now.
Instance activate_running_instance(std::string_view package_name, std::string_view window_title);

}  // namespace ruze::desktop
