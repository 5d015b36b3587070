#include "ruze-fs/mft/chunks.h"

#include <algorithm>

#include "ruze-fs/ntfs/volume.h"

namespace ruze::fs::mft {
namespace {

constexpr uint64_t MIN_CHUNK_SIZE = 4 << 20;

// A position in the table, moving forward in whole clusters. It must not pass the last run.
class RunCursor {
 public:
  explicit RunCursor(const MftLayout& layout)
      : run_(layout.runs.begin()), cluster_size_(layout.geometry.cluster_size) {}

  uint64_t sparse_bytes_ahead() const { return run_->lcn ? 0 : left_in_run(); }

  // At most to the end of the run.
  void skip(uint64_t size) {
    const bool ends_run = size == left_in_run();
    done_in_run_ = ends_run ? 0 : done_in_run_ + size;
    if (ends_run) ++run_;
  }

  Result<> read(platform::VolumeDevice& volume, MutableBytes buffer) {
    while (!buffer.empty()) {
      const MutableBytes piece = buffer.first(std::min<uint64_t>(buffer.size(), left_in_run()));
      if (run_->lcn) {
        TRY(ntfs::read_exact_at(volume, *run_->lcn * cluster_size_ + done_in_run_, piece));
      } else {
        std::ranges::fill(piece, 0);
      }
      skip(piece.size());
      buffer = buffer.subspan(piece.size());
    }
    return {};
  }

 private:
  uint64_t left_in_run() const { return run_->length * cluster_size_ - done_in_run_; }

  ntfs::Runlist::const_iterator run_;
  uint64_t cluster_size_;
  uint64_t done_in_run_ = 0;
};

}  // namespace

Result<> read_mft_chunks(platform::VolumeDevice& volume, const MftLayout& layout,
                         const std::function<bool(MftChunk)>& send) {
  const uint64_t cluster_size = layout.geometry.cluster_size;
  const uint64_t record_size = layout.geometry.record_size;
  const uint64_t chunk_size = std::max(MIN_CHUNK_SIZE, cluster_size);
  const uint64_t end = layout.record_count() * record_size;

  RunCursor cursor(layout);
  for (uint64_t done = 0; done < end;) {
    MftChunk chunk;
    // A damaged runlist may claim exabytes of zeros, so whole chunks of them are jumped over.
    const uint64_t sparse_chunks = std::min(cursor.sparse_bytes_ahead(), end - done) / chunk_size;
    if (sparse_chunks > 0) {
      cursor.skip(sparse_chunks * chunk_size);
      done += sparse_chunks * chunk_size;
    } else {
      const uint64_t size = std::min(chunk_size, end - done);
      chunk.bytes.resize((size + cluster_size - 1) / cluster_size * cluster_size);
      TRY(cursor.read(volume, chunk.bytes));
      chunk.bytes.resize(size);
    }
    chunk.first_record = done / record_size;
    done += chunk.bytes.size();
    if (!send(std::move(chunk))) break;
  }
  return {};
}

}  // namespace ruze::fs::mft
