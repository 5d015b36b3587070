// Linux asks nobody before a disk goes, so the notices come from tests alone, which deliver them
// the way Windows does: to each registration in turn, each one answered before the next.
#include <atomic>
#include <cstdint>

#include "ruze-platform/volume_hold.h"

namespace ruze::platform::notice_registration {

void* add(void* /*handle*/) {
  static std::atomic<uintptr_t> last = 0;
  return reinterpret_cast<void*>(++last);
}

void remove(void* /*registration*/) {}

void send(const std::vector<void*>& registrations, VolumeNotice notice) {
  for (void* registration : registrations) notice_arrived(registration, notice);
}

}  // namespace ruze::platform::notice_registration
