// Windows asks the programs that hold a volume open before it removes the volume, and waits for
// them to let go. Each handle that the program keeps open on a volume is given up when asked, and
// the program hears of it here. Any thread.
#pragma once

#include <functional>

namespace ruze::platform {

enum class VolumeNotice {
  RemovalAsked,   // every handle on the volume has been closed; none opens until the next notice
  RemovalFailed,  // the volume stays: handles may be opened again
  Removed,        // the volume is gone
};

// `letter` is A to Z. Called on the thread that receives the notices, after the handles were
// closed and before the system is answered.
using VolumeNoticeListener = std::function<void(char letter, VolumeNotice notice)>;

// Replaces the listener; none at first.
void set_volume_notice_listener(VolumeNoticeListener listener);

// Whether the removal of the volume is under way: handles on it are then refused.
bool volume_released(char letter);

// Test equipment: brings the notice to every handle held on the volume as the system would, and
// returns once it has been answered.
void deliver_volume_notice(char letter, VolumeNotice notice);

}  // namespace ruze::platform
