// Loading index.bin. Entry records are taken a block at a time: one pass finds where each record of
// the block lies, and the records are then checked and made into entries on the work pool, while
// another thread sums the block up for the checksum. Every problem is reported as reading record by
// record would meet it, the first in the file first, and the index comes out as it would from
// adding the records one by one.
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "ruze-base/utf.h"
#include "ruze-core/persist/file_reader.h"
#include "ruze-core/persist/format.h"
#include "ruze-core/persist/persist.h"
#include "ruze-core/support/parallel.h"
#include "ruze-platform/os_error.h"

namespace ruze::core::persist {
namespace {

constexpr size_t RECORD_SIZE = sizeof(RecordHead) + sizeof(RecordTail);
constexpr uint32_t MAX_VOLUMES = NO_VOLUME;
constexpr size_t MAX_RESERVED_ENTRIES = size_t{1} << 24;
constexpr uint64_t GENEROUS_NAME_SIZE = 32;  // on average

struct Record {
  RecordHead head;
  std::string_view name;
  RecordTail tail;
};

// Whole records that lie one after the other in `bytes`, the first at `first` among its volume's.
struct Block {
  Bytes bytes;
  std::span<const uint32_t> offsets;  // where each starts in `bytes`
  uint32_t first = 0;

  size_t size() const { return offsets.size(); }

  Record operator[](size_t at) const {
    const uint8_t* place = bytes.data() + offsets[at];
    Record record;
    std::memcpy(&record.head, place, sizeof record.head);
    record.name = {reinterpret_cast<const char*>(place) + sizeof record.head, record.head.name_len};
    std::memcpy(&record.tail, record.name.data() + record.name.size(), sizeof record.tail);
    return record;
  }
};

// As many of the volume's records from `first` on as lie whole in `bytes`, placed by `offsets`; the
// byte count after them goes to `end`.
Block frame_block(Bytes bytes, uint32_t first, uint32_t count, std::vector<uint32_t>& offsets,
                  size_t& end) {
  offsets.clear();
  size_t at = 0;
  for (uint32_t position = first; position < count && bytes.size() - at >= RECORD_SIZE;
       ++position) {
    uint16_t name_len = 0;
    std::memcpy(&name_len, bytes.data() + at + offsetof(RecordHead, name_len), sizeof name_len);
    if (bytes.size() - at < RECORD_SIZE + name_len) break;
    offsets.push_back(static_cast<uint32_t>(at));
    at += RECORD_SIZE + name_len;
  }
  end = at;
  return {bytes, offsets, first};
}

// The checks of a record, in the order in which reading it meets them.
std::string_view problem_of(const Record& record, uint32_t position) {
  if (!is_valid_utf8(record.name)) return "name is not UTF-8";
  if (record.tail.directory > 1) return "bad directory flag";
  // A root under another key could be removed by key, and leave its volume without one.
  if (position == 0 && (record.head.parent != NO_PARENT || record.head.key != ROOT_KEY)) {
    return "first entry is not a root";
  }
  if (position != 0 && record.head.parent >= position) return "parent after child";
  return {};
}

struct Problem {
  size_t at;              // the first record with a problem, or the block's size
  std::string_view text;  // empty when there is none
};

Problem first_problem(const Block& block) {
  std::vector<Problem> found(pool::chunk_count(block.size()), {block.size(), {}});
  pool::for_each_chunk(block.size(), [&](pool::Chunk chunk) {
    for (size_t at = chunk.begin; at < chunk.end; ++at) {
      const std::string_view problem =
          problem_of(block[at], static_cast<uint32_t>(block.first + at));
      if (!problem.empty()) {
        found[chunk.number] = {at, problem};
        return;
      }
    }
  });
  const auto first = std::ranges::find_if(found, [](const Problem& p) { return !p.text.empty(); });
  return first == found.end() ? Problem{block.size(), {}} : *first;
}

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
    const size_t reserved = reserve(volume.entry_count);
    const auto count = static_cast<uint32_t>(volume.entry_count);
    for (uint32_t position = 0; position < count;) {
      size_t end = 0;
      const Block block = frame_block(TRY(in_.ahead()), position, count, offsets_, end);
      if (block.size() == 0) return read_cut_record();
      TRY(in_.take_using(end, [&] { return add_block(id, volume, block, reserved); }));
      position += block.size();
    }
    // Whatever else carries its key.
    volume.keys.insert(ROOT_KEY, volume.root_entry);
    if (id >= index_.volumes_.size()) index_.volumes_.resize(id + 1);
    index_.volumes_[id] = std::move(volume);
    return {};
  }

  // For the volume whose header was just read; gives the number of entries.
  size_t reserve(uint64_t entry_count) {
    const uint64_t entries = std::min(entry_count, in_.remaining() / RECORD_SIZE);
    // The rest of the file may be other volumes, which then ask for their own room.
    const uint64_t name_bytes =
        std::min(in_.remaining() - entries * RECORD_SIZE, entries * GENEROUS_NAME_SIZE);
    const size_t reserved = std::min<uint64_t>(entries, MAX_RESERVED_ENTRIES);
    index_.reserve_more(reserved, name_bytes);
    return reserved;
  }

  // The record that the end of the file cuts short fails as reading it field by field does.
  Result<> read_cut_record() {
    const auto head = TRY(in_.read<RecordHead>());
    if (!is_valid_utf8(TRY(in_.take(head.name_len)))) return invalid_file("name is not UTF-8");
    TRY(in_.take(sizeof(RecordTail)));
    // Not reached: a whole record would have been framed.
    return fail(platform::os_error(platform::os_code::EndOfFile));
  }

  // The key map knows the ids beforehand, and is filled alongside the entries.
  // The first block also reserves the key map for `reserved` entries.
  Result<> add_block(VolumeId id, Volume& volume, const Block& block, size_t reserved) {
    const Problem problem = first_problem(block);
    Result<> added;
    tbb::parallel_invoke([&] { added = add_entries(id, volume.root_entry, block, problem); },
                         [&] {
                           if (block.first == 0) volume.keys.reserve(reserved + 1);
                           if (problem.text.empty()) map_keys(volume, block);
                         });
    return added;
  }

  // Those before the first problem, which are linked when there is none.
  Result<> add_entries(VolumeId id, EntryId root, const Block& block, const Problem& problem) {
    if (problem.at > 0) {
      const EntryIds ids = index_.add_entries(id, problem.at, [&](size_t at) {
        const Record record = block[at];
        return NewEntry{
            record.head.key,
            record.name,
            {record.tail.size, record.tail.modified, record.tail.created, record.tail.attributes,
             block.first + at == 0 || record.tail.directory == 1}};
      });
      if (ids.back() == NO_ENTRY) return invalid_file("index full");
    }
    if (!problem.text.empty()) return invalid_file(problem.text);
    link_children(root, block);
    return {};
  }

  // Each child goes to the head of its parent's list, in file order. A chunk links the children
  // whose parent lies in the chunk itself, which touches no entry of another chunk; the others
  // follow in turn, and each list still sees its children in file order.
  void link_children(EntryId root, const Block& block) {
    const EntryId first = root + block.first;
    std::vector<std::vector<uint32_t>> later(pool::chunk_count(block.size()));
    pool::for_each_chunk(block.size(), [&](pool::Chunk chunk) {
      for (size_t at = chunk.begin; at < chunk.end; ++at) {
        if (block.first + at == 0) continue;
        const uint32_t parent = block[at].head.parent;
        if (parent >= block.first + chunk.begin) {
          index_.link_child(root + parent, static_cast<EntryId>(first + at));
        } else {
          later[chunk.number].push_back(static_cast<uint32_t>(at));
        }
      }
    });
    for (const std::vector<uint32_t>& positions : later) {
      for (const uint32_t at : positions)
        index_.link_child(root + block[at].head.parent, first + at);
    }
  }

  static void map_keys(Volume& volume, const Block& block) {
    const auto keys =
        parallel::generate(block.size(), [&](size_t at) { return block[at].head.key; });
    volume.keys.insert_all(keys.size(), volume.root_entry + block.first,
                           [&](size_t at) { return keys[at]; });
  }

  FileReader in_;
  Index index_;
  std::vector<uint32_t> offsets_;  // of the block's records
};

Result<Index> load_index(std::string_view path) {
  platform::File file = TRY(platform::File::open(path, platform::File::Mode::Read));
  const uint64_t size = TRY(file.size());
  return IndexLoader(std::move(file), size).load();
}

}  // namespace ruze::core::persist
