// The uses of each volume are counted under one mutex: they are short, and an opening costs far
// more than taking it. A thread's own uses are counted apart as well, so that an opening inside a
// use of the same volume (a walk's listing, which holds its use from before the hook that precedes
// it) is let in while the volume is being let go, rather than waiting for itself.
#include "ruze-platform/volume_use.h"

#include <array>
#include <bitset>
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
  bool enter(size_t slot, bool already_in) {
    const std::lock_guard guard(mutex_);
    if (closed_.test(slot) && !already_in) return false;
    ++in_flight_[slot];
    return true;
  }

  void leave(size_t slot) {
    const std::lock_guard guard(mutex_);
    if (--in_flight_[slot] == 0 || closed_.test(slot)) ended_.notify_all();
  }

  void close(size_t slot, uint32_t own_uses) {
    std::unique_lock guard(mutex_);
    closed_.set(slot);
    ended_.wait(guard, [&] { return in_flight_[slot] == own_uses; });
  }

  void open(size_t slot, bool gone) {
    const std::lock_guard guard(mutex_);
    closed_.reset(slot);
    went_.set(slot, gone);
  }

  bool is_closed(size_t slot) const {
    const std::lock_guard guard(mutex_);
    return closed_.test(slot);
  }

  bool went(size_t slot) const {
    const std::lock_guard guard(mutex_);
    return went_.test(slot);
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  std::array<uint32_t, LETTERS> in_flight_{};
  std::bitset<LETTERS> closed_, went_;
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
  if (!gates().enter(*slot, uses_here[*slot] > 0)) return fail(os_error(os_code::DeviceRemoved));
  ++uses_here[*slot];
  return VolumeUse(static_cast<int>(*slot));
}

Result<VolumeUse> VolumeUse::enter(std::string_view path) { return enter(drive_letter_of(path)); }

VolumeUse::~VolumeUse() {
  if (slot_ == NONE) return;
  --uses_here[slot_];
  gates().leave(slot_);
}

void let_go_of_volume(char letter) {
  if (const auto slot = slot_of(letter)) gates().close(*slot, uses_here[*slot]);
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
