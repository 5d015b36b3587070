// Three things go on at once: a thread reads the next chunks, the work pool parses the records of
// the one before where they lie, and the caller's thread writes the entries of the one before that.
#include "ruze-fs/mft/scan.h"

#include <algorithm>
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

// One being filled, two waiting to be parsed and one being parsed: the reader is held up only when
// it is two chunks ahead. Each is a chunk's size, 4 MiB most often.
constexpr size_t CHUNK_BUFFERS = 4;
constexpr size_t CHUNKS_READ_AHEAD = 2;
constexpr size_t RECORDS_PER_TASK = 256;

using Clock = std::chrono::steady_clock;

using ParsedRecords = std::vector<std::optional<ntfs::FileRecord>>;

struct ParsedChunk {
  uint64_t first_record = 0;
  ParsedRecords records;
};

ParsedRecords parse_records(MutableBytes bytes, size_t record_size) {
  ParsedRecords records(bytes.size() / record_size);
  core::pool::for_each_chunk(records.size(), RECORDS_PER_TASK, [&](core::pool::Chunk task) {
    for (size_t i = task.begin; i < task.end; ++i) {
      records[i] = ntfs::parse_file_record(bytes.subspan(i * record_size, record_size));
    }
  });
  return records;
}

// Three stages, each on a thread of its own, so that the slowest alone sets the pace: one thread
// reads chunks, another has the work pool parse them, and the caller's writes their entries. The
// parsed records go back to be freed while the next chunk is parsed.
class MftPipeline {
 public:
  MftPipeline(platform::VolumeDevice& volume, const MftLayout& layout)
      : buffers_(CHUNK_BUFFERS, buffer_size(layout)),
        reader_([&] { read(volume, layout); }, [&] { read_chunks_.close(); }),
        parser_([&] { parse_chunks(layout.geometry.record_size); },
                [&] {
                  parsed_chunks_.close();
                  read_chunks_.close();
                  buffers_.close();
                }) {}

  std::optional<ParsedChunk> next() { return parsed_chunks_.receive(); }
  void done_with(ParsedRecords records) { spent_.send(std::move(records)); }

  // After the last chunk.
  Result<> finish() {
    parser_.join();
    reader_.join();
    return read_;
  }

  // Once finished.
  void add_times(StageTimes& times) const {
    times.reading += reading_;
    times.parsing += parsing_;
  }

 private:
  static size_t buffer_size(const MftLayout& layout) {
    const uint64_t cluster_size = layout.geometry.cluster_size;
    const uint64_t whole_table = (layout.byte_count + cluster_size - 1) / cluster_size;
    return std::min(chunk_size(layout), whole_table * cluster_size);
  }

  void read(platform::VolumeDevice& volume, const MftLayout& layout) {
    const auto start = Clock::now();
    std::chrono::nanoseconds sending{};
    const auto send = [&](MftChunk chunk) {
      const auto before = Clock::now();
      const bool sent = read_chunks_.send(std::move(chunk));
      sending += Clock::now() - before;
      return sent;
    };
    read_ = read_mft_chunks(volume, layout, buffers_, send);
    reading_ = Clock::now() - start - sending - buffers_.waited();
  }

  void parse_chunks(size_t record_size) {
    while (std::optional<MftChunk> chunk = read_chunks_.receive()) {
      const auto start = Clock::now();
      while (spent_.try_receive()) {
      }
      ParsedChunk parsed{chunk->first_record, parse_records(chunk->bytes.bytes(), record_size)};
      buffers_.give_back(std::move(chunk->bytes));
      parsing_ += Clock::now() - start;
      if (!parsed_chunks_.send(std::move(parsed))) return;
    }
  }

  ChunkBuffers buffers_;
  Channel<MftChunk> read_chunks_{CHUNKS_READ_AHEAD};
  Channel<ParsedChunk> parsed_chunks_{1};
  Channel<ParsedRecords> spent_;
  Result<> read_;
  std::chrono::nanoseconds reading_{}, parsing_{};
  // Last, the parser after the reader: ended first, it tells the reader to stop.
  HelperThread reader_;
  HelperThread parser_;
};

Result<> parse_mft(platform::VolumeDevice& volume, const MftLayout& layout, EntryWriter& entries,
                   const Progress& progress, StageTimes& times) {
  MftPipeline pipeline(volume, layout);
  while (std::optional<ParsedChunk> chunk = pipeline.next()) {
    const auto start = Clock::now();
    uint64_t number = chunk->first_record;
    for (auto& record : chunk->records) {
      if (record) entries.add(number, std::move(*record));
      ++number;
    }
    pipeline.done_with(std::move(chunk->records));
    entries.expect_more(number, layout.record_count());
    times.writing += Clock::now() - start;
    progress(number, layout.record_count());
  }
  TRY(pipeline.finish());
  pipeline.add_times(times);
  return {};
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
                               const platform::VolumeOpener& open, StageTimes* times) {
  const auto start = Clock::now();
  // Taken first, so that whatever changes during the scan lies after it.
  const JournalPos position = TRY(usn::ensure_journal(letter, open));
  const auto volume = TRY(ntfs::open_volume(letter, platform::VolumeAccess::Read, open));
  const MftLayout layout = TRY(locate_mft(*volume));
  LOG.info("{}: NTFS cluster {} B, record {} B, MFT {} MiB in {} runs, {} records", letter,
           layout.geometry.cluster_size, layout.geometry.record_size, layout.byte_count >> 20,
           layout.runs.size(), layout.record_count());

  progress(0, layout.record_count());
  EntryWriter entries(builder);
  StageTimes stages;
  TRY(parse_mft(*volume, layout, entries, progress, stages));
  const auto draining = Clock::now();
  const uint64_t entry_total = entries.drain_waiting_records();
  stages.writing += Clock::now() - draining;
  if (times) *times = stages;
  LOG.info("{}: MFT scan done: {} entries in {}", letter, entry_total,
           format_duration(Clock::now() - start));
  return position;
}

}  // namespace ruze::fs::mft
