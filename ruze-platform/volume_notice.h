// Windows asks the programs that hold a volume open before it removes, locks or dismounts the
// volume, and waits for them to let go. Each handle that the program keeps open on a volume is
// given up when asked, and the program hears of it here. Any thread.
#pragma once

#include <functional>

namespace ruze::platform {

enum class VolumeNotice {
  RemovalAsked,   // every handle on the volume has been closed; none opens until the next notice
  RemovalFailed,  // the volume stays: handles may be opened again
  Removed,        // the volume is gone
  // Locked or dismounted, as by a format, a disk check, an encryption or the eject of media whose
  // reader stays: let go of as for a removal.
  Locked,
  // The lock failed or ended, or the volume was mounted again: handles may be opened again, and
  // what changed meanwhile must be caught up with.
  Unlocked,
};

// `letter` is A to Z. Called on the thread that receives the notices, after the handles were
// closed and before the system is answered.
using VolumeNoticeListener = std::function<void(char letter, VolumeNotice notice)>;

// Replaces the listener; none at first.
void set_volume_notice_listener(VolumeNoticeListener listener);

// Whether the volume is let go, for its removal, a lock or a dismount: handles on it are then
// refused.
bool volume_released(char letter);

// Whether the volume that was let go last under that letter went, rather than stayed.
bool volume_went(char letter);

// For a drive that is no longer listed: a volume let go under that letter is gone, as if Windows
// had said so. Media taken out of a reader that stays may leave no other word than its dismount,
// and the next media must be read.
void volume_no_longer_listed(char letter);

// Test equipment: brings the notice to every handle held on the volume as the system would, and
// returns once it has been answered.
void deliver_volume_notice(char letter, VolumeNotice notice);

}  // namespace ruze::platform
