// While Windows removes, locks or dismounts a volume, the program must hold nothing open on it.
// Every opening on a volume therefore holds a use of it from the check that the volume may be used
// until its handle is closed: a listing, a read, the examination of a file, and the opening of a
// handle that is kept (which the system layer closes itself when the volume is let go). Letting the
// volume go refuses new uses at once and waits for those in flight, so that what the program
// answers Windows is true. Any thread; a use stays on the thread that took it.
#pragma once

#include <string_view>
#include <utility>

#include "ruze-base/result.h"

namespace ruze::platform {

class VolumeUse {
 public:
  // `letter` is that of a drive, in either case; any other character gives a use of nothing, as a
  // share or a path of this system's own needs. Fails with `os_code::DeviceRemoved` while the
  // volume is let go, unless this thread already uses it: what it does then is part of what is in
  // flight.
  static Result<VolumeUse> enter(char letter);
  // Of the drive that `path` lies on: a drive path, or a device path such as \\.\D:.
  static Result<VolumeUse> enter(std::string_view path);

  VolumeUse(VolumeUse&& other) noexcept : slot_(std::exchange(other.slot_, NONE)) {}
  VolumeUse& operator=(VolumeUse&& other) noexcept {
    std::swap(slot_, other.slot_);
    return *this;
  }
  ~VolumeUse();

 private:
  static constexpr int NONE = -1;
  explicit VolumeUse(int slot) : slot_(slot) {}

  int slot_;
};

// For the system layer, as it hears from Windows. `let_go` refuses new uses of the volume and
// returns once the uses in flight, but those of the calling thread, have ended. `take_back` ends
// that; `gone` says that the volume went rather than stayed.
void let_go_of_volume(char letter);
void take_back_volume(char letter, bool gone);

}  // namespace ruze::platform
