/*
 * Serves the file from a buffer in which `summed_` <= `taken_` <= `filled_`. Taking bytes only
 * moves `taken_`; their checksum is made up later, in one go, before the buffer is refilled or the
 * sum is asked for. A refill moves the untaken bytes to the front and reads on behind them.
 */
#include "ruze-core/persist/file_reader.h"

#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <vector>

#include "ruze-core/persist/format.h"
#include "ruze-core/pool.h"
#include "ruze-platform/os_error.h"

namespace ruze::core::persist {
namespace {

// Large enough that a read costs far more than handing it to a thread.
constexpr size_t PIECE_SIZE = size_t{2} << 20;

}  // namespace

Result<std::string_view> FileReader::take(size_t size) {
  if (filled_ - taken_ < size) TRY(refill(size));
  const auto* at = reinterpret_cast<const char*>(buffer_.data() + taken_);
  taken_ += size;
  return std::string_view(at, size);
}

Result<Bytes> FileReader::ahead() {
  if (filled_ - taken_ < BLOCK_SIZE && offset_ < size_) {
    TRY(refill(std::min<uint64_t>(BLOCK_SIZE, remaining())));
  }
  return Bytes(buffer_).subspan(taken_, filled_ - taken_);
}

Result<> FileReader::take_using(size_t size, const std::function<Result<>()>& use) {
  // Bytes taken earlier must enter the checksum before this block, as it depends on their order.
  // `size` must not exceed what `ahead` gave, since nothing is refilled here.
  sum_taken();
  const Bytes bytes = Bytes(buffer_).subspan(taken_, size);
  Result<> used;
  pool::run([&] { tbb::parallel_invoke([&] { checksum_.feed(bytes); }, [&] { used = use(); }); });
  summed_ = taken_ += size;
  return used;
}

void FileReader::sum_taken() {
  checksum_.feed(Bytes(buffer_).subspan(summed_, taken_ - summed_));
  summed_ = taken_;
}

Result<> FileReader::refill(size_t wanted) {
  // Checked before the buffer grows, so that a damaged size fails instead of allocating.
  if (wanted <= remaining()) {
    // The move below overwrites the taken bytes, so they are summed up first.
    sum_taken();
    const size_t kept = filled_ - taken_;
    std::copy(buffer_.begin() + taken_, buffer_.begin() + filled_, buffer_.begin());
    filled_ = kept;
    taken_ = summed_ = 0;
    // With 100 bytes kept and 300 wanted of a long file, the target is 1 MiB, and all but 100
    // bytes of it are read.
    const size_t target = std::min<uint64_t>(std::max(wanted, BUFFER_SIZE), remaining());
    if (buffer_.size() < target) buffer_.resize(target);
    const size_t count = TRY(read_at(offset_, MutableBytes(buffer_).subspan(kept, target - kept)));
    offset_ += count;
    filled_ += count;
    if (filled_ == target) return {};
  }
  return fail(platform::os_error(platform::os_code::EndOfFile));
}

Result<size_t> FileReader::read_at(uint64_t offset, MutableBytes buffer) const {
  const size_t pieces = pool::chunk_count(buffer.size(), PIECE_SIZE);
  if (pieces <= 1) return file_.read_at(offset, buffer);
  std::vector<Result<size_t>> reads(pieces, size_t{0});
  pool::run_blocking([&] {
    tbb::parallel_for(size_t{0}, pieces, [&](size_t piece) {
      const MutableBytes part =
          buffer.subspan(piece * PIECE_SIZE)
              .first(std::min(PIECE_SIZE, buffer.size() - piece * PIECE_SIZE));
      reads[piece] = file_.read_at(offset + piece * PIECE_SIZE, part);
    });
  });
  // A file that shrank meanwhile ends at its first short piece.
  for (size_t piece = 0; piece < pieces; ++piece) {
    TRY(reads[piece]);
    // Later pieces do not count after a short one, as there would be a gap before them.
    if (*reads[piece] < std::min(PIECE_SIZE, buffer.size() - piece * PIECE_SIZE)) {
      return piece * PIECE_SIZE + *reads[piece];
    }
  }
  return buffer.size();
}

}  // namespace ruze::core::persist
