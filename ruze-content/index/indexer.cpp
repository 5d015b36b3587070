#include "ruze-content/index/indexer.h"

#include <algorithm>

#include "ruze-base/panic.h"
#include "ruze-content/index/dispatch.h"
#include "ruze-content/index/shared.h"
#include "ruze-content/index/worker.h"
#include "ruze-content/index/writer.h"

namespace ruze::content::indexer {
namespace {

using Step = void (*)(Shared&);

// Starts a thread that runs `body`. `release` frees those who count on it: it runs when the body
// has ended, by a panic too, and at once when the thread cannot be started.
std::optional<platform::Thread> start_thread(Shared& shared, const std::string& name, Step body,
                                             Step release) {
  auto thread = platform::Thread::spawn(name, [=, &shared] {
    (void)catch_panic(fmt::format("thread '{}'", name), [&] { body(shared); });
    release(shared);
  });
  if (thread) return std::move(*thread);
  LOG.error("content indexer: cannot start thread {}: {}", name, thread.error());
  release(shared);
  return std::nullopt;
}

void release_writer(Shared& shared) { shared.writes.abandon(); }

void release_dispatch(Shared& shared) {
  shared.inbox.close();
  shared.jobs.close();
}

}  // namespace

ContentIndexer::ContentIndexer(std::unique_ptr<Shared> shared, unsigned worker_count)
    : shared_(std::move(shared)) {
  const auto threads = threads_.lock();
  threads->writer = start_thread(*shared_, "ruze-content-writer", writer_main, release_writer);
  for (unsigned number = 0; number < worker_count; ++number) {
    threads->workers.push_back(start_thread(*shared_, fmt::format("ruze-content-{}", number),
                                            worker_main, [](Shared&) {}));
  }
  threads->dispatch =
      start_thread(*shared_, "ruze-content-dispatch", dispatch_main, release_dispatch);
}

ContentIndexer::~ContentIndexer() { shutdown(); }

void ContentIndexer::send(ContentRequest request) {
  ++shared_->requests;
  if (!shared_->inbox.send(std::move(request))) --shared_->requests;
}

void ContentIndexer::shutdown() {
  shared_->stop.request();
  shared_->inbox.close();

  // Each thread ends once those that feed it have. Letting go of a thread joins it.
  const auto threads = threads_.lock();
  threads->dispatch.reset();
  shared_->pending.lock()->clear();
  threads->workers.clear();
  shared_->writes.messages().close();
  threads->writer.reset();
  shared_->current.lock()->clear();
}

ContentStatus ContentIndexer::status() const {
  // Read in the order in which work moves on, or it could slip through between two looks.
  const bool dispatching = shared_->requests > 0;
  const uint64_t queued = shared_->queued();
  const bool writing = shared_->writes.writing();
  return {
      .running = (dispatching || queued > 0 || writing) && !shared_->stop.requested(),
      .queued = queued,
      .done = shared_->done,
      .failed = shared_->failed,
      .docs = shared_->index->docs,
      .current = *shared_->current.lock(),
  };
}

std::unique_ptr<ContentIndexer> start(std::shared_ptr<index::ContentIndex> index,
                                      uint64_t max_file_mb) {
  return std::make_unique<ContentIndexer>(std::make_unique<Shared>(std::move(index), max_file_mb),
                                          std::max(1U, platform::logical_processor_count() / 2));
}

}  // namespace ruze::content::indexer
