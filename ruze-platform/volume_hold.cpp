// The holds of all volumes in one table, so that one notice reaches every handle of its volume.
//
// A removal that is asked for closes the handles but keeps their registrations: the answer, that it
// failed or that the volume is gone, comes to those. They go once it has come.
#include "ruze-platform/volume_hold.h"

#include <bitset>
#include <map>
#include <vector>

#include "ruze-base/ascii.h"
#include "ruze-base/guarded.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::platform {
namespace {

constexpr size_t LETTERS = 26;

struct HeldHandle {
  char letter;
  std::function<void()> release;
  void* registration;
};

struct LetGo {
  char letter;
  void* registration;
};

struct Holds {
  std::map<uint64_t, HeldHandle> held;
  std::vector<LetGo> let_go;  // closed, and waiting for the outcome of the removal
  std::bitset<LETTERS> released;
  uint64_t next_id = 1;
  VolumeNoticeListener listener;
};

Guarded<Holds>& holds() {
  static Guarded<Holds> table;
  return table;
}

size_t slot(char letter) { return static_cast<size_t>(letter - 'A'); }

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

// Closes every handle of the volume and refuses new ones.
void release_all(Holds& table, char letter) {
  table.released.set(slot(letter));
  for (auto& [id, hold] : table.held) {
    if (hold.letter != letter) continue;
    if (hold.release) std::exchange(hold.release, {})();
    if (hold.registration) table.let_go.push_back({letter, std::exchange(hold.registration, {})});
  }
}

// The registrations whose answer has come.
std::vector<void*> end_removal(Holds& table, char letter) {
  table.released.reset(slot(letter));
  std::vector<void*> ended;
  std::erase_if(table.let_go, [&](const LetGo& gone) {
    if (gone.letter == letter) ended.push_back(gone.registration);
    return gone.letter == letter;
  });
  return ended;
}

void handle_notice(char letter, VolumeNotice notice) {
  VolumeNoticeListener listener;
  std::vector<void*> ended;
  {
    const auto table = holds().lock();
    // A handle that is still open on a volume that is gone is of no further use.
    if (notice != VolumeNotice::RemovalFailed) release_all(*table, letter);
    if (notice != VolumeNotice::RemovalAsked) ended = end_removal(*table, letter);
    listener = table->listener;
  }
  for (void* registration : ended) notice_registration::remove(registration);
  if (listener) listener(letter, notice);
}

}  // namespace

char drive_letter_of(std::string_view path) {
  if (path.starts_with(R"(\\.\)") || path.starts_with(R"(\\?\)")) path.remove_prefix(4);
  return has_drive_letter(path) ? static_cast<char>(ascii::to_upper(path[0])) : 0;
}

Result<VolumeHold> VolumeHold::take(std::string_view path, void* handle,
                                    std::function<void()> release) {
  const char letter = drive_letter_of(path);
  if (letter == 0) return VolumeHold(0);
  if (volume_released(letter)) return fail(os_error(os_code::DeviceRemoved));
  // The system may want the notice thread while it registers, and that may be waiting for the
  // table.
  void* registration = notice_registration::add(handle);
  const auto table = holds().lock();
  if (table->released.test(slot(letter))) {
    notice_registration::remove(registration);
    return fail(os_error(os_code::DeviceRemoved));
  }
  const uint64_t id = table->next_id++;
  table->held.emplace(id, HeldHandle{letter, std::move(release), registration});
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
  const bool repeated = notice == VolumeNotice::RemovalAsked && volume_released(letter);
  if (!repeated) handle_notice(letter, notice);
}

void set_volume_notice_listener(VolumeNoticeListener listener) {
  holds().lock()->listener = std::move(listener);
}

bool volume_released(char letter) {
  const char upper = static_cast<char>(ascii::to_upper(letter));
  return ascii::is_letter(upper) && holds().lock()->released.test(slot(upper));
}

void deliver_volume_notice(char letter, VolumeNotice notice) {
  const char upper = static_cast<char>(ascii::to_upper(letter));
  const std::vector<void*> registrations = registrations_of(*holds().lock(), upper);
  // A volume without a handle of ours hears nothing from the system either, but a test may still
  // want the program to hear that the volume is released.
  if (registrations.empty()) return handle_notice(upper, notice);
  notice_registration::send(registrations, notice);
}

}  // namespace ruze::platform
