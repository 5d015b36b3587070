// The way to the writer thread, and the account of all that has gone that way and is not yet in
// the database. Any thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "ruze-base/channel.h"
#include "ruze-content/index/database.h"
#include "ruze-content/index/keys.h"

namespace ruze::content::indexer {

// Deletes the documents under the prefixes, except those to keep.
struct Prune {
  PrefixSet prefixes;
  KeySet keep;

  bool covers(const std::string& key) const {
    return prefixes.is_under(key) && !keep.contains(key);
  }
};

// No more documents are coming for now: the writer need not wait for its batch to fill.
struct Idle {};

using WriterMsg = std::variant<std::vector<index::WriteOp>, std::shared_ptr<const Prune>, Idle>;

// The bytes of document text in these operations.
size_t text_size(std::span<const index::WriteOp> ops);

class WriteQueue {
 public:
  // Reading a text file is many times faster than indexing it. Without this bound a large folder
  // would pile up in memory, and a shutdown would have to wait until all of it was written.
  static constexpr size_t MAX_UNWRITTEN_TEXT = size_t{32} << 20;

  // Never waits. Once the writer has ended the message is dropped.
  void send(WriterMsg message);
  // Waits until the unwritten text is below the bound.
  void wait_for_room();

  // Whether anything is still to be written: at all, or for the document with this key.
  bool writing() const;
  bool writing(const std::string& key) const;

  // The writer's side. It receives from `messages`, accounts for a prune as the removals it comes
  // to, and settles each operation when that is written, has failed or was dropped.
  Channel<WriterMsg>& messages() { return messages_; }
  void resolve(const std::shared_ptr<const Prune>& prune, std::span<const index::WriteOp> removals);
  void settle(std::span<const index::WriteOp> ops);
  // There is no writer any more: nothing waits for one, nothing counts as being written.
  void abandon();

 private:
  void add(std::span<const index::WriteOp> ops);

  Channel<WriterMsg> messages_;
  mutable std::mutex mutex_;  // guards what follows
  std::condition_variable has_room_;
  std::unordered_multiset<std::string> keys_;  // one for each operation
  std::unordered_set<std::shared_ptr<const Prune>> prunes_;
  size_t text_size_ = 0;
  bool abandoned_ = false;
};

}  // namespace ruze::content::indexer
