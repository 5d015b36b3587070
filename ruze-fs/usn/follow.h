// Keeps a scanned NTFS volume current by reading its change journal. Starts no thread: everything,
// the sink included, runs on the caller's.
#pragma once

#include <functional>
#include <vector>

#include "ruze-base/result.h"
#include "ruze-base/stop_flag.h"
#include "ruze-fs/usn/change.h"
#include "ruze-fs/usn/journal.h"
#include "ruze-platform/clock.h"
#include "ruze-platform/volume_device.h"

namespace ruze::fs::usn {

// Takes a batch, never empty and at most one in 250 ms, and the position that it reaches. The
// changes must be applied in order, and only all of them together give a true picture: a moved
// folder may first be set aside under the root.
using Sink = std::function<void(std::vector<UsnChange> batch, JournalPos reached)>;

// Follows from `saved` until `stop` is set, hands over what is still pending, and gives the
// position reached. After an error only a new scan makes the volume current again.
Result<JournalPos> follow_journal(char letter, JournalPos saved, const StopFlag& stop,
                                  const Sink& sink,
                                  const platform::VolumeOpener& open = platform::open_volume_device,
                                  const platform::Clock& clock = platform::real_clock());

}  // namespace ruze::fs::usn
