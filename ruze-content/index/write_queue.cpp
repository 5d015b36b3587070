/*
 * Passes messages to the writer and keeps account, under one mutex, of the keys, prunes and bytes
 * of text still unwritten. send() adds to the account, resolve() trades a prune for its removals,
 * settle() takes operations off, and abandon() empties it.
 */
#include "ruze-content/index/write_queue.h"

#include <algorithm>

namespace ruze::content::indexer {

using index::WriteOp;

size_t text_size(std::span<const WriteOp> ops) {
  size_t size = 0;
  for (const WriteOp& op : ops) {
    if (const auto* doc = std::get_if<index::Upsert>(&op)) size += doc->text.size();
  }
  return size;
}

void WriteQueue::send(WriterMsg message) {
  const std::lock_guard lock(mutex_);
  if (abandoned_) return;
  if (const auto* ops = std::get_if<std::vector<WriteOp>>(&message)) add(*ops);
  if (const auto* prune = std::get_if<std::shared_ptr<const Prune>>(&message)) {
    prunes_.insert(*prune);
  }
  messages_.send(std::move(message));
}

// Reserves nothing, so several workers may pass at once and together exceed the limit.
void WriteQueue::wait_for_room() {
  std::unique_lock lock(mutex_);
  has_room_.wait(lock, [&] { return text_size_ < MAX_UNWRITTEN_TEXT; });
}

bool WriteQueue::writing() const {
  const std::lock_guard lock(mutex_);
  return !keys_.empty() || !prunes_.empty();
}

bool WriteQueue::writing(const std::string& key) const {
  const std::lock_guard lock(mutex_);
  return keys_.contains(key) ||
         std::ranges::any_of(prunes_, [&](const auto& prune) { return prune->covers(key); });
}

// Both changes happen under one lock, so writing(key) cannot turn false between a prune and the
// removal that came of it.
void WriteQueue::resolve(const std::shared_ptr<const Prune>& prune,
                         std::span<const WriteOp> removals) {
  const std::lock_guard lock(mutex_);
  add(removals);
  prunes_.erase(prune);
}

void WriteQueue::settle(std::span<const WriteOp> ops) {
  const std::lock_guard lock(mutex_);
  // With two operations on one key, settling the first leaves the key listed for the second.
  for (const WriteOp& op : ops) keys_.extract(index::key_of(op));  // one of its kind
  text_size_ -= text_size(ops);
  has_room_.notify_all();
}

void WriteQueue::abandon() {
  const std::lock_guard lock(mutex_);
  abandoned_ = true;
  keys_.clear();
  prunes_.clear();
  text_size_ = 0;
  has_room_.notify_all();
}

// The caller must hold mutex_, which this does not lock itself.
void WriteQueue::add(std::span<const WriteOp> ops) {
  for (const WriteOp& op : ops) keys_.insert(index::key_of(op));
  text_size_ += text_size(ops);
}

}  // namespace ruze::content::indexer
