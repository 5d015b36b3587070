#include "ruze-fs/mft/chunks.h"

#include <algorithm>
#include <new>

#include "ruze-fs/ntfs/volume.h"

namespace ruze::fs::mft {
namespace {

constexpr uint64_t MIN_CHUNK_SIZE = 4 << 20;
// A page on either system, or a multiple of one.
constexpr std::align_val_t PAGE{4096};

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

ChunkBuffer::ChunkBuffer(size_t capacity)
    : data_(static_cast<uint8_t*>(::operator new[](capacity, PAGE))), capacity_(capacity) {}

void ChunkBuffer::Release::operator()(uint8_t* data) const { ::operator delete[](data, PAGE); }

void ChunkBuffer::resize(size_t size) { size_ = std::min(size, capacity_); }

ChunkBuffers::ChunkBuffers(size_t count, size_t capacity) {
  for (size_t made = 0; made < count; ++made) free_.send(ChunkBuffer(capacity));
}

std::optional<ChunkBuffer> ChunkBuffers::take() {
  const auto start = std::chrono::steady_clock::now();
  std::optional<ChunkBuffer> buffer = free_.receive();
  waited_ += std::chrono::steady_clock::now() - start;
  return buffer;
}

void ChunkBuffers::give_back(ChunkBuffer buffer) {
  if (buffer.capacity() > 0) free_.send(std::move(buffer));
}

uint64_t chunk_size(const MftLayout& layout) {
  return std::max(MIN_CHUNK_SIZE, layout.geometry.cluster_size);
}

Result<> read_mft_chunks(platform::VolumeDevice& volume, const MftLayout& layout,
                         ChunkBuffers& buffers, const std::function<bool(MftChunk)>& send) {
  const uint64_t cluster_size = layout.geometry.cluster_size;
  const uint64_t record_size = layout.geometry.record_size;
  const uint64_t most = chunk_size(layout);
  const uint64_t end = layout.record_count() * record_size;

  RunCursor cursor(layout);
  for (uint64_t done = 0; done < end;) {
    MftChunk chunk;
    // A damaged runlist may claim exabytes of zeros, so whole chunks of them are jumped over.
    const uint64_t sparse_chunks = std::min(cursor.sparse_bytes_ahead(), end - done) / most;
    if (sparse_chunks > 0) {
      cursor.skip(sparse_chunks * most);
      done += sparse_chunks * most;
      chunk.first_record = done / record_size;
    } else {
      std::optional<ChunkBuffer> buffer = buffers.take();
      if (!buffer) break;
      const uint64_t size = std::min(most, end - done);
      buffer->resize((size + cluster_size - 1) / cluster_size * cluster_size);
      TRY(cursor.read(volume, buffer->bytes()));
      buffer->resize(size);
      chunk = {done / record_size, std::move(*buffer)};
      done += size;
    }
    if (!send(std::move(chunk))) break;
  }
  return {};
}

}  // namespace ruze::fs::mft
