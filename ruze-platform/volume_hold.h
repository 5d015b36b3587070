// One handle that the program keeps open on a volume, registered so that it can be closed when
// Windows asks to remove the volume. Made and used by the system layer alone. Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "ruze-base/result.h"
#include "ruze-platform/change_watch.h"
#include "ruze-platform/volume_device.h"
#include "ruze-platform/volume_notice.h"
#include "ruze-platform/volume_use.h"

namespace ruze::platform {

class VolumeHold {
 public:
  // `release` closes the handle. It runs on the notice thread while the table of holds is locked,
  // so it must not wait for anything that could be waiting for that table. `handle` is the
  // system's own, opened under `use`, which ends here once the hold can be let go with its volume.
  // A path without a drive letter gives a hold that is never asked for anything.
  static VolumeHold take(std::string_view path, void* handle, std::function<void()> release,
                         VolumeUse use);

  VolumeHold(VolumeHold&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  VolumeHold& operator=(VolumeHold&& other) noexcept {
    std::swap(id_, other.id_);
    return *this;
  }
  ~VolumeHold();

 private:
  explicit VolumeHold(uint64_t id) : id_(id) {}

  uint64_t id_;
};

// These hand back what they are given, closed as soon as its volume is let go; its calls then fail
// with `os_code::DeviceRemoved`. `handle` is the one that it keeps open, opened under `use`.
std::unique_ptr<ChangeWatch> hold_watch(std::string_view folder, std::unique_ptr<ChangeWatch> watch,
                                        void* handle, VolumeUse use);
std::unique_ptr<VolumeDevice> hold_device(char letter, std::unique_ptr<VolumeDevice> device,
                                          void* handle, VolumeUse use);

// The drive letter of a path or of a device path such as \\.\D:, upper case; 0 for a share.
char drive_letter_of(std::string_view path);

// What each system adds: a registration for the notices about the volume of a handle.
namespace notice_registration {
// Nothing when the system gives none.
void* add(void* handle);
void remove(void* registration);
// Brings `notice` to each of the registrations, as the system would.
void send(const std::vector<void*>& registrations, VolumeNotice notice);
}  // namespace notice_registration

// Called by the system layer for the registration that a notice is about.
void notice_arrived(void* registration, VolumeNotice notice);

// The registrations that hear about the volume, as the system brings a notice to each.
std::vector<void*> registrations_on(char letter);

}  // namespace ruze::platform
