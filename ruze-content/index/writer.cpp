#include "ruze-content/index/writer.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "ruze-platform/clock.h"

namespace ruze::content::indexer {
namespace {

using index::WriteOp;

constexpr size_t BATCH_OPS = 200;
// Half of what may be unwritten, so that the workers fill the next batch while this one is written.
constexpr size_t BATCH_TEXT = WriteQueue::MAX_UNWRITTEN_TEXT / 2;

bool is_full(const Batch& batch) {
  return batch.ops.size() >= BATCH_OPS || batch.text_size >= BATCH_TEXT;
}

void append(Batch& batch, std::vector<WriteOp> ops) {
  batch.text_size += text_size(ops);
  std::ranges::move(ops, std::back_inserter(batch.ops));
}

void drop_covered_upserts(Shared& shared, Batch& batch, const Prune& prune) {
  const auto dropped = std::ranges::stable_partition(batch.ops, [&](const WriteOp& op) {
    return !std::holds_alternative<index::Upsert>(op) || !prune.covers(index::key_of(op));
  });
  shared.writes.settle(dropped);
  batch.text_size -= text_size(dropped);
  batch.ops.erase(dropped.begin(), dropped.end());
}

std::vector<WriteOp> covered_removals(const Shared& shared, const Prune& prune) {
  std::vector<WriteOp> removals;
  const auto indexed = shared.indexed.lock();
  for (const auto& [key, stamp] : indexed->files) {
    if (prune.covers(key)) removals.emplace_back(index::Remove{key});
  }
  return removals;
}

}  // namespace

void writer_accept(Shared& shared, Batch& batch, WriterMsg message) {
  if (auto* ops = std::get_if<std::vector<WriteOp>>(&message)) {
    append(batch, std::move(*ops));
  } else if (const auto* prune = std::get_if<std::shared_ptr<const Prune>>(&message)) {
    drop_covered_upserts(shared, batch, **prune);
    std::vector<WriteOp> removals = covered_removals(shared, **prune);
    shared.writes.resolve(*prune, removals);
    append(batch, std::move(removals));
  }
}

void record_written(Shared& shared, std::span<const WriteOp> ops, uint64_t clears) {
  const auto indexed = shared.indexed.lock();
  // A clear has wiped them out since, and dispatch has reloaded already: recorded now, they would
  // count as indexed for good.
  if (clears < indexed->seen_clears) return;
  for (const WriteOp& op : ops) {
    if (const auto* doc = std::get_if<index::Upsert>(&op)) {
      indexed->files[index::key_of(op)] = {doc->mtime, doc->size};
    } else {
      indexed->files.erase(index::key_of(op));
    }
  }
}

void writer_flush(Shared& shared, Batch& batch) {
  if (const Result<uint64_t> clears = index::apply_batch(*shared.index, batch.ops)) {
    record_written(shared, batch.ops, *clears);
  } else {
    LOG.error("content index: write of {} operations failed: {}", batch.ops.size(), clears.error());
  }
  shared.writes.settle(batch.ops);
  batch = {};
}

void writer_main(Shared& shared) {
  Channel<WriterMsg>& messages = shared.writes.messages();
  const platform::Clock& clock = platform::real_clock();
  Batch batch;
  std::optional<platform::Instant> due;  // when the batch is written however small it is
  while (!messages.finished()) {
    auto message = due ? messages.receive_for(*due - clock.now()) : messages.receive();
    while (message) {
      writer_accept(shared, batch, std::move(*message));
      message = is_full(batch) ? std::nullopt : messages.try_receive();
    }
    if (!due) due = clock.now() + shared.max_batch_age;
    if (is_full(batch) || shared.queued() == 0 || clock.now() >= *due) writer_flush(shared, batch);
    if (batch.ops.empty()) due.reset();
  }
  writer_flush(shared, batch);
}

}  // namespace ruze::content::indexer
