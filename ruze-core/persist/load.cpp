#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "ruze-base/utf.h"
#include "ruze-core/persist/checksum.h"
#include "ruze-core/persist/format.h"
#include "ruze-core/persist/persist.h"
#include "ruze-platform/file.h"
#include "ruze-platform/os_error.h"

namespace ruze::core::persist {
namespace {

constexpr size_t RECORD_SIZE = sizeof(RecordHead) + sizeof(RecordTail);
constexpr uint32_t MAX_VOLUMES = NO_VOLUME;
constexpr size_t MAX_RESERVED_ENTRIES = size_t{1} << 24;
constexpr uint64_t GENEROUS_NAME_SIZE = 32;  // on average

// Reads a file front to back, and sums up what was taken. A damaged size never makes it allocate
// more than the file holds.
class FileReader {
 public:
  FileReader(platform::File file, uint64_t size) : file_(std::move(file)), size_(size) {}

  uint64_t remaining() const { return size_ - offset_ + (buffer_.size() - taken_); }

  // Valid until the next call.
  Result<std::string_view> take(size_t size) {
    if (buffer_.size() - taken_ < size) TRY(refill(size));
    return std::string_view(buffer_).substr(std::exchange(taken_, taken_ + size), size);
  }

  template <class Fixed>
  Result<Fixed> read() {
    Fixed value;
    std::memcpy(&value, TRY(take(sizeof value)).data(), sizeof value);
    return value;
  }

  Result<std::string> read_blob() {
    const auto size = TRY(read<uint32_t>());
    return std::string(TRY(take(size)));
  }

  // The checksum of what was taken since the last call.
  uint64_t take_checksum() {
    drop_taken();
    return std::exchange(checksum_, {}).finish();
  }

 private:
  void drop_taken() {
    checksum_.feed(bytes_of(buffer_).first(taken_));
    buffer_.erase(0, std::exchange(taken_, 0));
  }

  Result<> refill(size_t wanted) {
    if (wanted <= remaining()) {
      drop_taken();
      const size_t kept = buffer_.size();
      buffer_.resize(std::min<uint64_t>(std::max(wanted, BUFFER_SIZE), remaining()));
      const size_t count = TRY(file_.read_at(offset_, mutable_bytes_of(buffer_).subspan(kept)));
      offset_ += count;
      if (kept + count == buffer_.size()) return {};
    }
    return fail(platform::os_error(platform::os_code::EndOfFile));
  }

  platform::File file_;
  uint64_t size_;
  uint64_t offset_ = 0;  // of the buffer's end in the file
  std::string buffer_;
  size_t taken_ = 0;
  IndexChecksum checksum_;
};

}  // namespace

class IndexLoader {
 public:
  IndexLoader(platform::File file, uint64_t size) : in_(std::move(file), size) {}

  Result<Index> load() && {
    if (TRY(in_.take(MAGIC.size())) != MAGIC) return invalid_file("not an KRV Duvoro index");
    in_.take_checksum();
    const auto version = TRY(in_.read<uint32_t>());
    if (version != VERSION) return invalid_file(fmt::format("unsupported version {}", version));
    const auto volume_count = TRY(in_.read<uint32_t>());
    if (volume_count > MAX_VOLUMES) return invalid_file("too many volumes");
    for (uint32_t read = 0; read < volume_count; ++read) TRY(read_volume());

    const uint64_t checksum = in_.take_checksum();
    if (TRY(in_.read<uint64_t>()) != checksum) return invalid_file("checksum mismatch");
    index_.generation_ = 1;
    return std::move(index_);
  }

 private:
  Result<> read_volume() {
    const auto id = TRY(in_.read<VolumeId>());
    if (id == NO_VOLUME) return invalid_file("too many volumes");
    if (index_.volume(id)) return invalid_file("duplicate volume id");
    const auto kind = TRY(in_.read<VolumeKind>());
    if (kind > VolumeKind::Smb) return invalid_file("unknown volume kind");
    Volume volume(TRY(in_.read_blob()), kind);
    if (!is_valid_utf8(volume.root)) return invalid_file("root path is not UTF-8");
    volume.next_key = TRY(in_.read<uint64_t>());
    const auto has_state = TRY(in_.read<uint8_t>());
    if (has_state > 1) return invalid_file("bad state flag");
    if (has_state) volume.state = TRY(in_.read_blob());
    volume.entry_count = TRY(in_.read<uint32_t>());
    if (volume.entry_count == 0) return invalid_file("volume without root");

    // A new index has no free slots, so the entries get consecutive ids.
    volume.root_entry = static_cast<EntryId>(index_.slot_count());
    reserve(volume.entry_count);
    for (uint32_t position = 0; position < volume.entry_count; ++position) {
      TRY(read_entry(id, volume.root_entry, position));
    }
    map_keys(volume);
    if (id >= index_.volumes_.size()) index_.volumes_.resize(id + 1);
    index_.volumes_[id] = std::move(volume);
    return {};
  }

  void reserve(uint64_t entry_count) {
    const uint64_t entries = std::min(entry_count, in_.remaining() / RECORD_SIZE);
    // The rest of the file may be other volumes, which then ask for their own room.
    const uint64_t name_bytes =
        std::min(in_.remaining() - entries * RECORD_SIZE, entries * GENEROUS_NAME_SIZE);
    index_.reserve_more(std::min<uint64_t>(entries, MAX_RESERVED_ENTRIES), name_bytes);
  }

  Result<> read_entry(VolumeId volume, EntryId root, uint32_t position) {
    const auto head = TRY(in_.read<RecordHead>());
    name_ = TRY(in_.take(head.name_len));
    if (!is_valid_utf8(name_)) return invalid_file("name is not UTF-8");
    const auto tail = TRY(in_.read<RecordTail>());
    if (tail.directory > 1) return invalid_file("bad directory flag");
    const bool is_root = position == 0;
    // A root under another key could be removed by key, and leave its volume without one.
    if (is_root && (head.parent != NO_PARENT || head.key != ROOT_KEY)) {
      return invalid_file("first entry is not a root");
    }
    if (!is_root && head.parent >= position) return invalid_file("parent after child");

    const EntryId id = index_.add_entry(
        volume, head.key, name_,
        {tail.size, tail.modified, tail.created, tail.attributes, is_root || tail.directory == 1});
    if (id == NO_ENTRY) return invalid_file("index full");
    if (!is_root) index_.link_child(root + head.parent, id);
    return {};
  }

  void map_keys(Volume& volume) const {
    const EntryId root = volume.root_entry;
    volume.keys.insert_all(index_.slot_count() - root, root,
                           [&](size_t at) { return index_.entry(root + at).key; });
    // Whatever else carries its key.
    volume.keys.insert(ROOT_KEY, root);
  }

  FileReader in_;
  Index index_;
  std::string name_;
};

Result<Index> load_index(std::string_view path) {
  platform::File file = TRY(platform::File::open(path, platform::File::Mode::Read));
  const uint64_t size = TRY(file.size());
  return IndexLoader(std::move(file), size).load();
}

}  // namespace ruze::core::persist
