// Damaged and forged index.bin files. The input is laid over a sound file, whose checksum is then
// made to fit, so that what the loader lets through is also searched, changed and saved.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "ruze-core/persist/checksum.h"
#include "ruze-core/persist/format.h"
#include "ruze-core/persist/persist.h"
#include "ruze-core/tests/fixtures.h"
#include "ruze-platform/file.h"
#include "ruze-platform/process.h"

namespace {

using namespace ruze;
using namespace ruze::core;

// Saves a small index once and keeps its bytes between the magic and the trailing checksum as the
// body that every input is laid over. Each run writes the forged file and loads it; a refusal ends
// the run, while an index that loads is searched, changed, saved and loaded again, and must keep
// its count of live entries. All runs share one path, so they can't overlap within a process.
std::string sound_body(const std::string& path) {
  Index index = fixtures::drive_with({"a\\Ž.txt", "b"});
  index.set_volume_state(fixtures::add_volume(index, "D:"), "state");
  persist::save_index(index, path).value();
  const std::string file = platform::read_file(path).value();
  return file.substr(persist::MAGIC.size(), file.size() - persist::MAGIC.size() - sizeof(uint64_t));
}

// The input is XORed in, so zero bytes change nothing and an empty input gives the sound file
// back. Input beyond the body's end meets zero padding and lands as it is.
std::string forged(std::string body, Bytes changes) {
  body.resize(std::max(body.size(), changes.size()));
  for (size_t at = 0; at < changes.size(); ++at) body[at] ^= changes[at];
  persist::IndexChecksum checksum;
  checksum.feed(bytes_of(body));
  append_le(body, checksum.finish());
  return std::string(persist::MAGIC) + body;
}

void use(Index& index) {
  for (const SortKey key : fixtures::ALL_SORT_KEYS) {
    // This query has to find every live entry, whatever the sort key.
    if (fixtures::search(index, "path:?*|size:>=0", {.sort = key}).size() != index.live_entries()) {
      std::abort();
    }
  }
  // The count is read once, before the changes, and ids run down to 0. Liveness is asked at each
  // turn, since earlier turns change the index.
  for (EntryId id = index.slot_count(); id-- > 0;) {
    if (!index.is_live(id)) continue;
    const Entry entry = index.entry(id);
    index.upsert_path(index.entry_path(id) + "\\new", {});
    index.upsert(entry.volume, entry.key, entry.key + 1, "moved", {});
    if (id % 2 == 0) index.remove(entry.volume, entry.key);
  }
}

// One file for the whole run, removed at its end.
struct ScratchFile {
  std::string path = (std::filesystem::temp_directory_path() /
                      fmt::format("index_file_fuzz-{}.bin", platform::current_process_id()))
                         .string();
  // Runs at a normal exit; an abort skips it and leaves the last forged file behind.
  ~ScratchFile() { (void)platform::remove_file(path); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchFile file;
  const std::string& path = file.path;
  static const std::string body = sound_body(path);

  platform::write_file(path, forged(body, {data, size})).value();
  Result<Index> index = persist::load_index(path);
  if (!index) return 0;
  use(*index);
  persist::save_index(*index, path).value();
  if (persist::load_index(path).value().live_entries() != index->live_entries()) std::abort();
  return 0;
}
