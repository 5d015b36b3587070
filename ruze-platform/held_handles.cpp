// A watch or a device that can be closed from the notice thread while its owner uses it: each call
// holds a lock, which the closing waits for. A watch's wait takes at most its time-out. Calls share
// the lock, since a walk covers folders from its own threads while the watch waits.
#include <mutex>
#include <shared_mutex>

#include "ruze-platform/os_error.h"
#include "ruze-platform/volume_hold.h"

namespace ruze::platform {
namespace {

template <class Held>
class Releasable {
 public:
  explicit Releasable(std::unique_ptr<Held> held) : held_(std::move(held)) {}

  void release() {
    const std::unique_lock lock(mutex_);
    held_.reset();
  }

  template <class Call>
  auto call(Call call) -> decltype(call(std::declval<Held&>())) {
    const std::shared_lock lock(mutex_);
    if (!held_) return fail(os_error(os_code::DeviceRemoved));
    return call(*held_);
  }

  // As `call`, for what gives no answer: once released, nothing happens.
  template <class Call>
  void call_if_held(Call call) {
    const std::shared_lock lock(mutex_);
    if (held_) call(*held_);
  }

 private:
  std::shared_mutex mutex_;
  std::unique_ptr<Held> held_;
};

class HeldWatch : public ChangeWatch {
 public:
  explicit HeldWatch(std::unique_ptr<ChangeWatch> watch) : watch_(std::move(watch)) {}

  void take_hold(std::string_view folder, void* handle, VolumeUse use) {
    hold_ = VolumeHold::take(folder, handle, [this] { watch_.release(); }, std::move(use));
  }

  Result<> request(const StopFlag& stop) override {
    return watch_.call([&](ChangeWatch& watch) { return watch.request(stop); });
  }
  void cover(const Folder& folder) override {
    watch_.call_if_held([&](ChangeWatch& watch) { watch.cover(folder); });
  }
  Result<Notifications> wait(std::chrono::milliseconds timeout) override {
    return watch_.call([&](ChangeWatch& watch) { return watch.wait(timeout); });
  }

 private:
  Releasable<ChangeWatch> watch_;
  std::optional<VolumeHold> hold_;  // last, so that it goes first
};

class HeldDevice : public VolumeDevice {
 public:
  explicit HeldDevice(std::unique_ptr<VolumeDevice> device) : device_(std::move(device)) {}

  void take_hold(char letter, void* handle, VolumeUse use) {
    const char path[] = {letter, ':', '\0'};
    hold_ = VolumeHold::take(path, handle, [this] { device_.release(); }, std::move(use));
  }

  Result<size_t> read_at(uint64_t offset, MutableBytes buffer) override {
    return device_.call([&](VolumeDevice& device) { return device.read_at(offset, buffer); });
  }
  Result<size_t> query_journal(MutableBytes reply) override {
    return device_.call([&](VolumeDevice& device) { return device.query_journal(reply); });
  }
  Result<> create_journal(uint64_t maximum_size, uint64_t allocation_delta) override {
    return device_.call([&](VolumeDevice& device) {
      return device.create_journal(maximum_size, allocation_delta);
    });
  }
  Result<size_t> read_journal(uint64_t journal_id, int64_t start_usn, MutableBytes reply) override {
    return device_.call(
        [&](VolumeDevice& device) { return device.read_journal(journal_id, start_usn, reply); });
  }
  Result<FileState> file_state(uint64_t file_reference) override {
    return device_.call([&](VolumeDevice& device) { return device.file_state(file_reference); });
  }
  Result<std::string> file_path(uint64_t file_reference) override {
    return device_.call([&](VolumeDevice& device) { return device.file_path(file_reference); });
  }

 private:
  Releasable<VolumeDevice> device_;
  std::optional<VolumeHold> hold_;  // last, so that it goes first
};

}  // namespace

std::unique_ptr<ChangeWatch> hold_watch(std::string_view folder, std::unique_ptr<ChangeWatch> watch,
                                        void* handle, VolumeUse use) {
  auto held = std::make_unique<HeldWatch>(std::move(watch));
  held->take_hold(folder, handle, std::move(use));
  return held;
}

std::unique_ptr<VolumeDevice> hold_device(char letter, std::unique_ptr<VolumeDevice> device,
                                          void* handle, VolumeUse use) {
  auto held = std::make_unique<HeldDevice>(std::move(device));
  held->take_hold(letter, handle, std::move(use));
  return held;
}

}  // namespace ruze::platform
