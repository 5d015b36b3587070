#include "ruze-core/persist/file_bytes.h"

#include <tbb/parallel_for.h>

#include <optional>
#include <vector>

#include "ruze-core/pool.h"
#include "ruze-platform/os_error.h"

namespace ruze::core::persist {
namespace {

// Large enough that a read costs far more than handing it to a thread.
constexpr size_t PIECE_SIZE = size_t{4} << 20;

}  // namespace

FileBytes FileBytes::read(const platform::File& file, uint64_t size) {
  BigVector<uint8_t> buffer(size);
  const size_t pieces = pool::chunk_count(size, PIECE_SIZE);
  std::vector<Result<size_t>> reads(pieces, size_t{0});
  pool::run_blocking([&] {
    tbb::parallel_for(size_t{0}, pieces, [&](size_t piece) {
      const size_t begin = piece * PIECE_SIZE;
      const size_t wanted = std::min<uint64_t>(PIECE_SIZE, size - begin);
      reads[piece] = file.read_at(begin, MutableBytes(buffer).subspan(begin, wanted));
    });
  });
  // A file that shrank meanwhile ends at its first short piece.
  for (size_t piece = 0; piece < pieces; ++piece) {
    const size_t begin = piece * PIECE_SIZE;
    const size_t wanted = std::min<uint64_t>(PIECE_SIZE, size - begin);
    if (!reads[piece]) return {std::move(buffer), begin, reads[piece].error()};
    if (*reads[piece] < wanted) {
      return {std::move(buffer), begin + *reads[piece],
              platform::os_error(platform::os_code::EndOfFile)};
    }
  }
  return {std::move(buffer), size, platform::os_error(platform::os_code::EndOfFile)};
}

}  // namespace ruze::core::persist
