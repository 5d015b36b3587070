// The writer thread gathers what the workers and dispatch send into batches, writes each in one
// transaction and then records it in `indexed`.
#pragma once

#include <span>
#include <vector>

#include "ruze-content/index/shared.h"

namespace ruze::content::indexer {

struct Batch {
  std::vector<index::WriteOp> ops;
  size_t text_size = 0;
};

// Returns when the channel of `writes` is closed and everything in it is written.
void writer_main(Shared& shared);

void writer_accept(Shared& shared, Batch& batch, WriterMsg message);

// Writes and empties the batch. One that fails is logged and lost; its documents are not recorded
// as indexed, so the next sync brings them again.
void writer_flush(Shared& shared, Batch& batch);

// Brings `indexed` in line with operations that were committed in clear generation `clears`.
void record_written(Shared& shared, std::span<const index::WriteOp> ops, uint64_t clears);

}  // namespace ruze::content::indexer
