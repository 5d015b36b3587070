// A volume whose bytes, journal and files are whatever a test or a fuzzer says.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "ruze-fs/usn/journal.h"
#include "ruze-platform/clock.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/volume_device.h"

namespace ruze::fs::test {

struct FakeVolume {
  std::string image;
  platform::VolumeDevice* real_bytes = nullptr;  // read in place of `image`

  uint64_t journal_id = 0xAB;
  int64_t lowest_valid_usn = 0;
  std::string journal;       // a record's USN is its offset
  uint32_t query_error = 0;  // until the journal is created
  uint32_t create_error = 0;
  size_t query_size = 56;
  std::pair<uint64_t, uint64_t> created_with;
  // Runs before every read of the journal, and gives how many bytes that may return.
  std::function<Result<size_t>(int64_t start_usn)> on_journal_read;

  // By file reference. Other files are gone.
  std::map<uint64_t, Result<platform::FileState>> files;
  std::map<uint64_t, std::string> paths;

  JournalPos journal_end() const { return {journal_id, std::ssize(journal)}; }
  platform::VolumeOpener opener();
};

class FakeDevice : public platform::VolumeDevice {
 public:
  FakeDevice(FakeVolume& volume, platform::VolumeAccess access)
      : volume_(volume), access_(access) {}

  Result<size_t> read_at(uint64_t offset, MutableBytes buffer) override {
    if (offset % 256 != 0 || buffer.size() % 256 != 0) throw std::logic_error("not whole sectors");
    if (volume_.real_bytes) return volume_.real_bytes->read_at(offset, buffer);
    const size_t sectors_end = volume_.image.size() / 256 * 256;
    if (offset >= sectors_end) return 0;
    return copy(std::string_view(volume_.image).substr(offset, sectors_end - offset), buffer);
  }

  Result<size_t> query_journal(MutableBytes reply) override {
    if (volume_.query_error) return fail(platform::os_error(volume_.query_error));
    std::string data;
    append_le(data, volume_.journal_id);
    append_le<int64_t>(data, -1);  // the first USN, which nobody should use
    append_le<int64_t>(data, volume_.journal.size());
    append_le(data, volume_.lowest_valid_usn);
    data.resize(volume_.query_size);
    return copy(data, reply);
  }

  Result<> create_journal(uint64_t maximum_size, uint64_t allocation_delta) override {
    if (access_ != platform::VolumeAccess::Write) throw std::logic_error("opened for reading");
    if (volume_.create_error) return fail(platform::os_error(volume_.create_error));
    volume_.created_with = {maximum_size, allocation_delta};
    volume_.query_error = 0;
    return {};
  }

  Result<size_t> read_journal(uint64_t /*id*/, int64_t start_usn, MutableBytes reply) override {
    const size_t size = std::min(TRY(volume_.on_journal_read(start_usn)), reply.size());
    const std::string records = volume_.journal.substr(start_usn, size - sizeof start_usn);
    std::string data;
    append_le<int64_t>(data, start_usn + records.size());
    return copy(data + records, reply.first(size));
  }

  Result<platform::FileState> file_state(uint64_t reference) override {
    if (volume_.files.contains(reference)) return volume_.files.at(reference);
    return fail(platform::os_error(platform::os_code::InvalidParameter));
  }

  Result<std::string> file_path(uint64_t reference) override {
    if (volume_.paths.contains(reference)) return volume_.paths.at(reference);
    return fail(platform::os_error(platform::os_code::InvalidParameter));
  }

 private:
  static size_t copy(std::string_view from, MutableBytes to) {
    return from.copy(reinterpret_cast<char*>(to.data()), to.size());
  }

  FakeVolume& volume_;
  platform::VolumeAccess access_;
};

inline platform::VolumeOpener FakeVolume::opener() {
  return [this](char /*letter*/, platform::VolumeAccess access) {
    return std::make_unique<FakeDevice>(*this, access);
  };
}

// For code on one thread: time passes only by sleeping, which takes none.
class SkippingClock : public platform::Clock {
 public:
  platform::Instant now() const override { return now_; }
  void sleep_for(platform::Duration duration) const override { now_ += duration; }

 private:
  mutable platform::Instant now_;
};

}  // namespace ruze::fs::test
