// The holds of all volumes in one table, so that one notice reaches every handle of its volume.
//
// A volume that is let go closes the handles but keeps their registrations: the answer, that the
// removal or the lock failed, that it ended or that the volume is gone, comes to those. They go
// once it has come.
#include "ruze-platform/volume_hold.h"

#include <map>
#include <vector>

#include "ruze-base/ascii.h"
#include "ruze-base/guarded.h"
#include "ruze-platform/path.h"

namespace ruze::platform {
namespace {

struct HeldHandle {
  char letter;
  std::function<void()> release;  // none once released
  void* registration;
};

struct LetGo {
  char letter;
  void* registration;
};

struct Holds {
  std::map<uint64_t, HeldHandle> held;
  std::vector<LetGo> let_go;  // closed, and waiting for the outcome
  uint64_t next_id = 1;
  VolumeNoticeListener listener;
};

Guarded<Holds>& holds() {
  static Guarded<Holds> table;
  return table;
}

bool lets_go(VolumeNotice notice) {
  return notice == VolumeNotice::RemovalAsked || notice == VolumeNotice::Locked ||
         notice == VolumeNotice::Removed;
}

bool is_outcome(VolumeNotice notice) {
  return notice != VolumeNotice::RemovalAsked && notice != VolumeNotice::Locked;
}

std::vector<void*> registrations_of(const Holds& table, char letter) {
  std::vector<void*> found;
  for (const auto& [id, hold] : table.held) {
    if (hold.letter == letter && hold.registration) found.push_back(hold.registration);
  }
  for (const LetGo& gone : table.let_go) {
    if (gone.letter == letter) found.push_back(gone.registration);
  }
  return found;
}

// Closes every handle of the volume.
void release_all(Holds& table, char letter) {
  for (auto& [id, hold] : table.held) {
    if (hold.letter != letter) continue;
    if (hold.release) std::exchange(hold.release, {})();
    if (hold.registration) table.let_go.push_back({letter, std::exchange(hold.registration, {})});
  }
}

// The registrations whose answer has come.
std::vector<void*> end_release(Holds& table, char letter) {
  std::vector<void*> ended;
  std::erase_if(table.let_go, [&](const LetGo& gone) {
    if (gone.letter == letter) ended.push_back(gone.registration);
    return gone.letter == letter;
  });
  return ended;
}

void handle_notice(char letter, VolumeNotice notice) {
  // A handle that is still open on a volume that is gone is of no further use. Waited for before
  // the table is locked, since what is in flight may be taking a hold.
  if (lets_go(notice)) let_go_of_volume(letter);
  VolumeNoticeListener listener;
  std::vector<void*> ended;
  {
    const auto table = holds().lock();
    if (lets_go(notice)) release_all(*table, letter);
    if (is_outcome(notice)) ended = end_release(*table, letter);
    listener = table->listener;
  }
  if (is_outcome(notice)) take_back_volume(letter, notice == VolumeNotice::Removed);
  for (void* registration : ended) notice_registration::remove(registration);
  if (listener) listener(letter, notice);
}

}  // namespace

char drive_letter_of(std::string_view path) {
  if (path.starts_with(R"(\\.\)") || path.starts_with(R"(\\?\)")) path.remove_prefix(4);
  return has_drive_letter(path) ? static_cast<char>(ascii::to_upper(path[0])) : 0;
}

VolumeHold VolumeHold::take(std::string_view path, void* handle, std::function<void()> release,
                            VolumeUse use) {
  const char letter = drive_letter_of(path);
  if (letter == 0) return VolumeHold(0);
  uint64_t id = 0;
  {
    const auto table = holds().lock();
    id = table->next_id++;
    table->held.emplace(id, HeldHandle{letter, std::move(release), nullptr});
  }
  // Registered only once the use has ended: the system may want the notice thread while it
  // registers, and that thread may be waiting for the uses of the volume to end.
  {
    const VolumeUse ended = std::move(use);
  }
  void* registration = notice_registration::add(handle);
  bool released = true;
  {
    const auto table = holds().lock();
    const auto found = table->held.find(id);
    released = !found->second.release;
    if (!released) found->second.registration = registration;
  }
  // Let go meanwhile: the answer comes to the registrations that heard the request.
  if (released && registration) notice_registration::remove(registration);
  return VolumeHold(id);
}

VolumeHold::~VolumeHold() {
  if (id_ == 0) return;
  void* registration = nullptr;
  {
    const auto table = holds().lock();
    const auto found = table->held.find(id_);
    if (found == table->held.end()) return;
    registration = found->second.registration;
    table->held.erase(found);
  }
  if (registration) notice_registration::remove(registration);
}

void notice_arrived(void* registration, VolumeNotice notice) {
  char letter = 0;
  {
    const auto table = holds().lock();
    for (const auto& [id, hold] : table->held) {
      if (hold.registration == registration) letter = hold.letter;
    }
    for (const LetGo& gone : table->let_go) {
      if (gone.registration == registration) letter = gone.letter;
    }
  }
  // Windows brings a notice to each registration of the volume, and the first one did it all.
  if (letter == 0) return;
  const bool repeated = !is_outcome(notice) && volume_released(letter);
  if (!repeated) handle_notice(letter, notice);
}

void set_volume_notice_listener(VolumeNoticeListener listener) {
  holds().lock()->listener = std::move(listener);
}

void volume_no_longer_listed(char letter) {
  const char upper = static_cast<char>(ascii::to_upper(letter));
  if (volume_released(upper)) handle_notice(upper, VolumeNotice::Removed);
}

std::vector<void*> registrations_on(char letter) {
  return registrations_of(*holds().lock(), static_cast<char>(ascii::to_upper(letter)));
}

void deliver_volume_notice(char letter, VolumeNotice notice) {
  const char upper = static_cast<char>(ascii::to_upper(letter));
  const std::vector<void*> registrations = registrations_on(upper);
  // A volume without a handle of ours hears nothing from the system either, but a test may still
  // want the program to hear that the volume is released.
  if (registrations.empty()) return handle_notice(upper, notice);
  notice_registration::send(registrations, notice);
}

}  // namespace ruze::platform
