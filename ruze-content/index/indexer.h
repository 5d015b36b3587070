// The content indexer keeps content.db in step with the documents it is offered. Requests pass from
// the dispatch thread (dispatch.h), which decides what they call for, through the extraction
// workers (worker.h) to the one writer (writer.h). Any thread may use the handle.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ruze-base/guarded.h"
#include "ruze-content/index/database.h"
#include "ruze-content/index/request.h"
#include "ruze-platform/thread.h"

namespace ruze::content {

struct ContentStatus {
  bool running = false;  // once false, all that was sent before has reached the database
  uint64_t queued = 0;   // documents waiting for extraction or in it
  uint64_t done = 0;     // extractions that ran to their end
  uint64_t failed = 0;   // those of them that gave no text
  uint64_t docs = 0;     // documents in the database
  std::string current;   // the path that a worker started on last; empty when idle
};

namespace indexer {

struct Shared;

class ContentIndexer {
 public:
  // Starts the threads. One that cannot be started is logged and left out.
  ContentIndexer(std::unique_ptr<Shared> shared, unsigned worker_count);
  ~ContentIndexer();  // shuts down

  // Never waits. After `shutdown` the request is dropped.
  void send(ContentRequest request);

  // Cancels the extractions, writes what was extracted and returns when every thread has ended.
  // May be called again.
  void shutdown();

  ContentStatus status() const;

 private:
  struct Threads {
    std::optional<platform::Thread> writer;
    std::vector<std::optional<platform::Thread>> workers;
    std::optional<platform::Thread> dispatch;
  };

  const std::unique_ptr<Shared> shared_;
  Guarded<Threads> threads_;
};

// A running indexer that leaves out documents larger than `max_file_mb` (at least 1). Never fails.
std::unique_ptr<ContentIndexer> start(std::shared_ptr<index::ContentIndex> index,
                                      uint64_t max_file_mb);

}  // namespace indexer
}  // namespace ruze::content
