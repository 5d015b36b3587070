// The events about a volume that come with DBT_CUSTOMEVENT to a handle's registration, by the GUID
// that the system's documentation gives each, and what the program makes of them: a lock or a
// dismount is let go of as a removal is, and once it failed or ended the volume is taken back.
#pragma once

#include <windows.h>

#include <optional>

#include "ruze-platform/volume_notice.h"

namespace ruze::platform {

struct VolumeEvent {
  GUID id;
  VolumeNotice notice;
};

inline constexpr VolumeEvent VOLUME_EVENTS[] = {
    // GUID_IO_VOLUME_LOCK: the volume is being locked.
    {{0x50708874, 0xc9af, 0x11d1, {0x8f, 0xef, 0x00, 0xa0, 0xc9, 0xa0, 0x6d, 0x32}},
     VolumeNotice::Locked},
    // GUID_IO_VOLUME_LOCK_FAILED
    {{0xae2eed10, 0x0ba8, 0x11d2, {0x8f, 0xfb, 0x00, 0xa0, 0xc9, 0xa0, 0x6d, 0x32}},
     VolumeNotice::Unlocked},
    // GUID_IO_VOLUME_UNLOCK
    {{0x9a8c3d68, 0xd0cb, 0x11d1, {0x8f, 0xef, 0x00, 0xa0, 0xc9, 0xa0, 0x6d, 0x32}},
     VolumeNotice::Unlocked},
    // GUID_IO_VOLUME_DISMOUNT: the volume is being dismounted.
    {{0xd16a55e8, 0x1059, 0x11d2, {0x8f, 0xfd, 0x00, 0xa0, 0xc9, 0xa0, 0x6d, 0x32}},
     VolumeNotice::Locked},
    // GUID_IO_VOLUME_DISMOUNT_FAILED
    {{0xe3c5b178, 0x105d, 0x11d2, {0x8f, 0xfd, 0x00, 0xa0, 0xc9, 0xa0, 0x6d, 0x32}},
     VolumeNotice::Unlocked},
    // GUID_IO_VOLUME_MOUNT: the volume is being mounted, as after media came back.
    {{0xb5804878, 0x1a96, 0x11d2, {0x8f, 0xfd, 0x00, 0xa0, 0xc9, 0xa0, 0x6d, 0x32}},
     VolumeNotice::Unlocked},
};

inline std::optional<VolumeNotice> notice_of_event(const GUID& id) {
  for (const VolumeEvent& event : VOLUME_EVENTS) {
    if (IsEqualGUID(event.id, id)) return event.notice;
  }
  return std::nullopt;
}

// The event that test equipment sends for a notice of this kind.
inline const GUID& event_of_notice(VolumeNotice notice) {
  for (const VolumeEvent& event : VOLUME_EVENTS) {
    if (event.notice == notice) return event.id;
  }
  return VOLUME_EVENTS[0].id;
}

// Test equipment: sends the event to every registration on the volume, through the window, as the
// system does, and returns once it has been answered. False when the volume has none.
bool deliver_volume_event(char letter, const GUID& event);

}  // namespace ruze::platform
