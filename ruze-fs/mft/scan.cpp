// Three things go on at once: a thread reads the next chunks, the work pool parses the records of
// this one where they lie, and then the caller's thread writes their entries.
#include "ruze-fs/mft/scan.h"

#include <chrono>

#include "ruze-base/channel.h"
#include "ruze-base/log.h"
#include "ruze-core/pool.h"
#include "ruze-fs/helper_thread.h"
#include "ruze-fs/mft/chunks.h"
#include "ruze-fs/mft/entries.h"
#include "ruze-fs/ntfs/volume.h"

namespace ruze::fs::mft {
namespace {

constexpr log::Target LOG{"ruze_fs::mft"};

constexpr size_t CHUNKS_READ_AHEAD = 2;
constexpr size_t RECORDS_PER_TASK = 256;

using ParsedRecords = std::vector<std::optional<ntfs::FileRecord>>;

ParsedRecords parse_records(MutableBytes bytes, size_t record_size) {
  ParsedRecords records(bytes.size() / record_size);
  core::pool::for_each_chunk(records.size(), RECORDS_PER_TASK, [&](core::pool::Chunk task) {
    for (size_t i = task.begin; i < task.end; ++i) {
      records[i] = ntfs::parse_file_record(bytes.subspan(i * record_size, record_size));
    }
  });
  return records;
}

Result<> parse_mft(platform::VolumeDevice& volume, const MftLayout& layout, EntryWriter& entries,
                   const Progress& progress) {
  Channel<MftChunk> chunks(CHUNKS_READ_AHEAD);
  const auto send_chunk = [&](MftChunk chunk) { return chunks.send(std::move(chunk)); };
  Result<> read;
  HelperThread reader([&] { read = read_mft_chunks(volume, layout, send_chunk); },
                      [&] { chunks.close(); });

  while (std::optional<MftChunk> chunk = chunks.receive()) {
    uint64_t number = chunk->first_record;
    for (auto& record : parse_records(chunk->bytes, layout.geometry.record_size)) {
      if (record) entries.add(number, std::move(*record));
      ++number;
    }
    progress(number, layout.record_count());
  }
  reader.join();
  return read;
}

// "1.25s", "310.00ms"
std::string format_duration(std::chrono::nanoseconds duration) {
  auto value = static_cast<double>(duration.count());
  for (const std::string_view unit : {"ns", "µs", "ms"}) {
    if (value < 1000) return fmt::format("{:.2f}{}", value, unit);
    value /= 1000;
  }
  return fmt::format("{:.2f}s", value);
}

}  // namespace

Result<JournalPos> scan_volume(char letter, core::VolumeBuilder& builder, const Progress& progress,
                               const platform::VolumeOpener& open) {
  const auto start = std::chrono::steady_clock::now();
  // Taken first, so that whatever changes during the scan lies after it.
  const JournalPos position = TRY(usn::ensure_journal(letter, open));
  const auto volume = TRY(ntfs::open_volume(letter, platform::VolumeAccess::Read, open));
  const MftLayout layout = TRY(locate_mft(*volume));
  LOG.info("{}: NTFS cluster {} B, record {} B, MFT {} MiB in {} runs, {} records", letter,
           layout.geometry.cluster_size, layout.geometry.record_size, layout.byte_count >> 20,
           layout.runs.size(), layout.record_count());

  progress(0, layout.record_count());
  EntryWriter entries(builder);
  TRY(parse_mft(*volume, layout, entries, progress));
  const uint64_t entry_total = entries.drain_waiting_records();
  LOG.info("{}: MFT scan done: {} entries in {}", letter, entry_total,
           format_duration(std::chrono::steady_clock::now() - start));
  return position;
}

}  // namespace ruze::fs::mft
