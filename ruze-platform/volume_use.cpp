// A use is taken at every listing of a walk, on all its threads at once, so taking one costs an
// atomic count and a look at the volume's flag, and only letting go takes a lock: the count is
// raised before the flag is read, and the flag raised before the count is read, so that either the
// use sees the volume let go or letting go sees the use. A thread that already uses a volume
// (a walk's listing, which holds its use from before the hook that precedes it) uses it again
// without counting, and so is let in while the volume is being let go, rather than waiting for
// itself.
#include "ruze-platform/volume_use.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "ruze-base/ascii.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/volume_hold.h"
#include "ruze-platform/volume_notice.h"

namespace ruze::platform {
namespace {

constexpr size_t LETTERS = 26;

class Gates {
 public:
  bool enter(size_t slot) {
    Gate& gate = gates_[slot];
    gate.in_flight.fetch_add(1);
    if (!gate.closed.load()) return true;
    leave(slot);
    return false;
  }

  void leave(size_t slot) {
    Gate& gate = gates_[slot];
    gate.in_flight.fetch_sub(1);
    if (!gate.closed.load()) return;
    const std::lock_guard guard(mutex_);
    ended_.notify_all();
  }

  // `own` are the uses that the calling thread holds.
  void close(size_t slot, uint32_t own) {
    Gate& gate = gates_[slot];
    gate.closed.store(true);
    std::unique_lock guard(mutex_);
    ended_.wait(guard, [&] { return gate.in_flight.load() == own; });
  }

  void open(size_t slot, bool gone) {
    gates_[slot].went.store(gone);
    gates_[slot].closed.store(false);
  }

  bool is_closed(size_t slot) const { return gates_[slot].closed.load(); }
  bool went(size_t slot) const { return gates_[slot].went.load(); }

 private:
  // Each on a cache line of its own, since the threads of a walk count on one of them at once.
  struct alignas(64) Gate {
    std::atomic<uint32_t> in_flight = 0;
    std::atomic<bool> closed = false;
    std::atomic<bool> went = false;
  };

  std::array<Gate, LETTERS> gates_;
  std::mutex mutex_;  // for the wait of letting go alone
  std::condition_variable ended_;
};

Gates& gates() {
  static Gates all;
  return all;
}

// The uses that this thread holds, by volume.
thread_local std::array<uint32_t, LETTERS> uses_here{};

std::optional<size_t> slot_of(char letter) {
  const char upper = ascii::to_upper(letter);
  if (!ascii::is_upper(upper)) return std::nullopt;
  return static_cast<size_t>(upper - 'A');
}

}  // namespace

Result<VolumeUse> VolumeUse::enter(char letter) {
  const std::optional<size_t> slot = slot_of(letter);
  if (!slot) return VolumeUse(NONE);
  const bool counted_already = uses_here[*slot] > 0;
  if (!counted_already && !gates().enter(*slot)) return fail(os_error(os_code::DeviceRemoved));
  ++uses_here[*slot];
  return VolumeUse(static_cast<int>(*slot));
}

Result<VolumeUse> VolumeUse::enter(std::string_view path) { return enter(drive_letter_of(path)); }

VolumeUse::~VolumeUse() {
  if (slot_ == NONE) return;
  if (--uses_here[slot_] == 0) gates().leave(slot_);
}

void let_go_of_volume(char letter) {
  if (const auto slot = slot_of(letter)) gates().close(*slot, uses_here[*slot] > 0 ? 1 : 0);
}

void take_back_volume(char letter, bool gone) {
  if (const auto slot = slot_of(letter)) gates().open(*slot, gone);
}

bool volume_went(char letter) {
  const auto slot = slot_of(letter);
  return slot && gates().went(*slot);
}

bool volume_released(char letter) {
  const auto slot = slot_of(letter);
  return slot && gates().is_closed(*slot);
}

}  // namespace ruze::platform
