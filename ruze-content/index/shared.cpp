/*
 * Prepares the state that the indexer's threads share, with the size limit in bytes and the files
 * already stored, and counts the extractions still open.
 */
#include "ruze-content/index/shared.h"

#include <algorithm>

namespace ruze::content::indexer {
namespace {

// 0 counts as 1 and gives 1048576 bytes; where the product would overflow, the limit is
// UINT64_MAX, which no size exceeds.
uint64_t size_limit(uint64_t megabytes) {
  constexpr uint64_t MEGABYTE = 1 << 20;
  if (megabytes > UINT64_MAX / MEGABYTE) return UINT64_MAX;
  return std::max<uint64_t>(megabytes, 1) * MEGABYTE;
}

}  // namespace

Shared::Shared(std::shared_ptr<index::ContentIndex> database, uint64_t max_file_mb)
    : index(std::move(database)), max_bytes(size_limit(max_file_mb)) {
  const auto known = indexed.lock();
  // The generation first: a clear during the load must not count as seen.
  known->seen_clears = index->clears;
  if (auto files = index::load_files(*index)) {
    known->files = std::move(*files);
  } else {
    LOG.error("content indexer: cannot load indexed files: {}", files.error());
  }
}

uint64_t Shared::queued() const {
  // Held across both reads, because `extracting` changes under this lock too.
  const auto waiting = pending.lock();
  return waiting->size() + extracting;
}

}  // namespace ruze::content::indexer
