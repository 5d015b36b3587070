// What the threads of one content indexer share.
//
// A document moves from `pending` to `in_flight` to `writes` to `indexed`, and enters each before
// it leaves the one before. Whoever looks in that order cannot miss it.
//
// Locks are taken in the order `indexed`, `pending`, `in_flight`; `current` and `writes` come last.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "ruze-base/channel.h"
#include "ruze-base/guarded.h"
#include "ruze-base/log.h"
#include "ruze-base/stop_flag.h"
#include "ruze-content/extract.h"
#include "ruze-content/index/database.h"
#include "ruze-content/index/request.h"
#include "ruze-content/index/write_queue.h"

namespace ruze::content::indexer {

inline constexpr log::Target LOG{"rozi_rorodoz::indexer"};

// The documents that the database holds.
struct Indexed {
  index::FileMap files;
  uint64_t seen_clears = 0;  // the clear generation that `files` was loaded in
};

using PendingDoc = ContentCandidate;

// A document that a worker is extracting.
struct InFlight {
  uint64_t ticket = 0;   // of the newest job for it; only that one's text is wanted
  bool removed = false;  // not even that one's
};

struct Shared {
  // Loads `indexed`. When that fails it is logged, and every document counts as new.
  Shared(std::shared_ptr<index::ContentIndex> database, uint64_t max_file_mb);

  // Extractions that are waiting or running.
  uint64_t queued() const;

  // Fixed before the threads start.
  const std::shared_ptr<index::ContentIndex> index;
  const uint64_t max_bytes;
  std::function<Result<std::string>(const std::string& path, const StopFlag& cancel)> extract =
      office::extract_text;
  std::chrono::milliseconds max_batch_age = std::chrono::seconds(5);

  Channel<ContentRequest> inbox;  // to dispatch
  Channel<std::string> jobs;      // to the workers: keys of `pending`, unless deleted since
  WriteQueue writes;              // to the writer

  // All by document key.
  Guarded<Indexed> indexed;
  Guarded<std::unordered_map<std::string, PendingDoc>> pending;
  Guarded<std::unordered_map<std::string, InFlight>> in_flight;

  std::atomic<uint64_t> requests = 0;    // sent, and not yet finished by dispatch
  std::atomic<uint64_t> extracting = 0;  // changes under the lock of `pending`
  std::atomic<uint64_t> next_ticket = 0;
  std::atomic<uint64_t> done = 0;
  std::atomic<uint64_t> failed = 0;
  Guarded<std::string> current;
  StopFlag stop;
};

}  // namespace ruze::content::indexer
