// Loading index.bin. The file is read whole, by several threads; one pass then finds where each
// record lies, and the records are checked and made into entries on the work pool while another
// thread sums the checksum. Every problem is reported as reading front to back would meet it: the
// first in the file wins, and the index comes out as it would from adding the records in turn.
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "ruze-base/utf.h"
#include "ruze-core/persist/checksum.h"
#include "ruze-core/persist/file_bytes.h"
#include "ruze-core/persist/format.h"
#include "ruze-core/persist/persist.h"
#include "ruze-core/support/parallel.h"

namespace ruze::core::persist {
namespace {

constexpr uint32_t MAX_VOLUMES = NO_VOLUME;
constexpr size_t RECORD_SIZE = sizeof(RecordHead) + sizeof(RecordTail);

// Reads the file's bytes front to back; a read past their end fails as the file's end does.
class Cursor {
 public:
  explicit Cursor(const FileBytes& file) : file_(file) {}

  size_t offset() const { return offset_; }
  Bytes rest() const { return file_.bytes().subspan(offset_); }
  void skip(size_t size) { offset_ += size; }

  Result<std::string_view> take(uint64_t size) {
    const auto taken = slice(file_.bytes(), offset_, size);
    if (!taken) return fail(file_.end());
    offset_ += size;
    return text_of(*taken);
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

 private:
  const FileBytes& file_;
  size_t offset_ = 0;
};

struct Record {
  RecordHead head;
  std::string_view name;
  RecordTail tail;
};

// A volume's header, and where its records lie.
struct VolumeRecords {
  VolumeId id;
  Volume volume;
  BigVector<uint64_t> offsets;  // of each whole record, in file order
  uint64_t name_bytes = 0;
};

// What one pass over the file found. Reading stopped at `stop`, if anything stopped it; the records
// before it may hold problems of their own, which come first.
struct Frames {
  std::vector<VolumeRecords> volumes;
  std::optional<Error> stop;
  size_t end = 0;  // of the last volume, where the checksum lies
};

}  // namespace

class IndexLoader {
 public:
  explicit IndexLoader(const FileBytes& file) : file_(file) {}

  Result<Index> load() && {
    Frames frames;
    Cursor in(file_);
    if (const Result<> read = frame_file(in, frames); !read) frames.stop = read.error();

    uint64_t checksum = 0;
    Result<> added;
    pool::run([&] {
      tbb::parallel_invoke(
          [&] {
            if (!frames.stop) checksum = checksum_of(frames.end);
          },
          [&] { added = add_volumes(frames); });
    });
    TRY(added);
    if (frames.stop) return fail(*frames.stop);
    if (TRY(in.read<uint64_t>()) != checksum) return invalid_file("checksum mismatch");
    index_.generation_ = 1;
    return std::move(index_);
  }

 private:
  // The file's header and every volume's header, and where the records lie.
  static Result<> frame_file(Cursor& in, Frames& frames) {
    if (TRY(in.take(MAGIC.size())) != MAGIC) return invalid_file("not an KRV Duvoro index");
    const auto version = TRY(in.read<uint32_t>());
    if (version != VERSION) return invalid_file(fmt::format("unsupported version {}", version));
    const auto volume_count = TRY(in.read<uint32_t>());
    if (volume_count > MAX_VOLUMES) return invalid_file("too many volumes");
    frames.end = in.offset();
    std::vector<bool> seen(MAX_VOLUMES);
    for (uint32_t read = 0; read < volume_count; ++read) {
      const auto id = TRY(in.read<VolumeId>());
      if (id == NO_VOLUME) return invalid_file("too many volumes");
      if (seen[id]) return invalid_file("duplicate volume id");
      seen[id] = true;
      const auto kind = TRY(in.read<VolumeKind>());
      if (kind > VolumeKind::Smb) return invalid_file("unknown volume kind");
      Volume volume(TRY(in.read_blob()), kind);
      if (!is_valid_utf8(volume.root)) return invalid_file("root path is not UTF-8");
      volume.next_key = TRY(in.read<uint64_t>());
      const auto has_state = TRY(in.read<uint8_t>());
      if (has_state > 1) return invalid_file("bad state flag");
      if (has_state) volume.state = TRY(in.read_blob());
      volume.entry_count = TRY(in.read<uint32_t>());
      if (volume.entry_count == 0) return invalid_file("volume without root");
      VolumeRecords& records = frames.volumes.emplace_back(id, std::move(volume));
      TRY(frame_records(in, records));
      frames.end = in.offset();
    }
    return {};
  }

  // Stops at a record cut short, after the check of its name where that was read whole.
  static Result<> frame_records(Cursor& in, VolumeRecords& records) {
    const uint32_t count = records.volume.entry_count;
    const Bytes rest = in.rest();
    records.offsets.resize(std::min<uint64_t>(count, rest.size() / RECORD_SIZE));
    size_t at = 0;
    uint32_t position = 0;
    for (; position < records.offsets.size() && rest.size() - at >= RECORD_SIZE; ++position) {
      uint16_t name_len = 0;
      std::memcpy(&name_len, rest.data() + at + offsetof(RecordHead, name_len), sizeof name_len);
      if (rest.size() - at < RECORD_SIZE + name_len) break;
      records.offsets[position] = in.offset() + at;
      records.name_bytes += name_len;
      at += RECORD_SIZE + name_len;
    }
    records.offsets.resize(position);
    in.skip(at);
    return position == count ? Result<>() : read_cut_record(in);
  }

  // Fails as reading it field by field does.
  static Result<> read_cut_record(Cursor& in) {
    const auto head = TRY(in.read<RecordHead>());
    const std::string_view name = TRY(in.take(head.name_len));
    if (!is_valid_utf8(name)) return invalid_file("name is not UTF-8");
    TRY(in.take(sizeof(RecordTail)));
    return {};
  }

  uint64_t checksum_of(size_t end) const {
    IndexChecksum checksum;
    checksum.feed(file_.bytes().subspan(MAGIC.size(), end - MAGIC.size()));
    return checksum.finish();
  }

  Record record_at(uint64_t offset) const {
    const uint8_t* at = file_.bytes().data() + offset;
    Record record;
    std::memcpy(&record.head, at, sizeof record.head);
    record.name = {reinterpret_cast<const char*>(at) + sizeof record.head, record.head.name_len};
    std::memcpy(&record.tail, record.name.data() + record.name.size(), sizeof record.tail);
    return record;
  }

  Result<> add_volumes(Frames& frames) {
    for (VolumeRecords& records : frames.volumes) TRY(add_volume(records));
    return {};
  }

  Result<> add_volume(VolumeRecords& records) {
    const auto [checked, problem] = first_problem(records.offsets);
    // A new index has no free slots, so the entries get consecutive ids.
    records.volume.root_entry = static_cast<EntryId>(index_.slot_count());
    Result<> added;
    // The key map knows the ids beforehand, and fills alongside.
    tbb::parallel_invoke([&] { added = add_entries(records, checked, problem); },
                         [&] {
                           if (problem.empty()) map_keys(records);
                         });
    TRY(added);
    records.offsets = {};
    if (records.id >= index_.volumes_.size()) index_.volumes_.resize(records.id + 1);
    index_.volumes_[records.id] = std::move(records.volume);
    return {};
  }

  // The first `checked` records, then linked when they were all.
  Result<> add_entries(const VolumeRecords& records, size_t checked, std::string_view problem) {
    index_.reserve_more(checked, records.name_bytes);
    if (checked > 0) {
      const EntryIds ids = index_.add_entries(records.id, checked, [&](size_t at) {
        const Record record = record_at(records.offsets[at]);
        return NewEntry{record.head.key,
                        record.name,
                        {record.tail.size, record.tail.modified, record.tail.created,
                         record.tail.attributes, at == 0 || record.tail.directory == 1}};
      });
      if (ids.back() == NO_ENTRY) return invalid_file("index full");
    }
    if (!problem.empty()) return invalid_file(problem);
    link_children(records);
    return {};
  }

  struct Problem {
    size_t position;        // of the first record with a problem, else the count of records
    std::string_view text;  // empty when there is none
  };

  // The checks of a record that was read whole, in the order in which a reader meets them.
  static std::string_view problem_of(const Record& record, uint32_t position) {
    if (!is_valid_utf8(record.name)) return "name is not UTF-8";
    if (record.tail.directory > 1) return "bad directory flag";
    // A root under another key could be removed by key, and leave its volume without one.
    if (position == 0 && (record.head.parent != NO_PARENT || record.head.key != ROOT_KEY)) {
      return "first entry is not a root";
    }
    if (position != 0 && record.head.parent >= position) return "parent after child";
    return {};
  }

  Problem first_problem(const BigVector<uint64_t>& offsets) const {
    std::vector<Problem> found(pool::chunk_count(offsets.size()), {offsets.size(), {}});
    pool::for_each_chunk(offsets.size(), [&](pool::Chunk chunk) {
      for (size_t at = chunk.begin; at < chunk.end; ++at) {
        const std::string_view problem =
            problem_of(record_at(offsets[at]), static_cast<uint32_t>(at));
        if (!problem.empty()) {
          found[chunk.number] = {at, problem};
          return;
        }
      }
    });
    const auto first =
        std::ranges::find_if(found, [](const Problem& p) { return !p.text.empty(); });
    return first == found.end() ? Problem{offsets.size(), {}} : *first;
  }

  // Each child goes to the head of its parent's list, in file order. A chunk links the children
  // whose parent lies in the chunk itself, which touches no entry of another chunk; the others
  // follow in turn, and each list still sees its children in file order.
  void link_children(const VolumeRecords& records) {
    const EntryId root = records.volume.root_entry;
    const auto parent_of = [&](size_t at) { return record_at(records.offsets[at]).head.parent; };
    std::vector<std::vector<uint32_t>> later(pool::chunk_count(records.offsets.size()));
    pool::for_each_chunk(records.offsets.size(), [&](pool::Chunk chunk) {
      for (size_t at = std::max<size_t>(chunk.begin, 1); at < chunk.end; ++at) {
        const uint32_t parent = parent_of(at);
        if (parent >= chunk.begin) {
          index_.link_child(root + parent, static_cast<EntryId>(root + at));
        } else {
          later[chunk.number].push_back(static_cast<uint32_t>(at));
        }
      }
    });
    for (const std::vector<uint32_t>& positions : later) {
      for (const uint32_t at : positions) index_.link_child(root + parent_of(at), root + at);
    }
  }

  void map_keys(VolumeRecords& records) {
    const EntryId root = records.volume.root_entry;
    const auto keys = parallel::generate(
        records.offsets.size(), [&](size_t at) { return record_at(records.offsets[at]).head.key; });
    KeyMap& map = records.volume.keys;
    map.insert_all(keys.size(), root, [&](size_t at) { return keys[at]; });
    // Whatever else carries its key.
    map.insert(ROOT_KEY, root);
  }

  const FileBytes& file_;
  Index index_;
};

Result<Index> load_index(std::string_view path) {
  const platform::File file = TRY(platform::File::open(path, platform::File::Mode::Read));
  const FileBytes bytes = FileBytes::read(file, TRY(file.size()));
  return IndexLoader(bytes).load();
}

}  // namespace ruze::core::persist
