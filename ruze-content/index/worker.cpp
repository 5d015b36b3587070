/*
 * Workers receive keys from the job channel, take the pending document, extract its text and queue
 * it for the writer. The pending lock covers both the taking of a job and the check for idleness,
 * so the two cannot interleave. Tickets show a worker that its document was taken again in the
 * meantime.
 */
#include "ruze-content/index/worker.h"

#include <optional>

#include "ruze-base/panic.h"

namespace ruze::content::indexer {
namespace {

struct Job {
  PendingDoc doc;
  uint64_t ticket;
};

std::optional<Job> take_job(Shared& shared, const std::string& key) {
  const auto pending = shared.pending.lock();
  auto entry = pending->extract(key);
  if (!entry) return std::nullopt;
  // A later job for the same key overwrites the in-flight entry. If ticket 6 replaces 5, the
  // worker holding 5 sees the mismatch in deliver() and drops its outdated text.
  Job job{std::move(entry.mapped()), shared.next_ticket++};
  (*shared.in_flight.lock())[key] = {job.ticket};
  ++shared.extracting;
  *shared.current.lock() = job.doc.path;
  return job;
}

// The document's text, unless the extraction failed or the indexer is stopping.
std::optional<std::string> extract_and_count(Shared& shared, const std::string& path) {
  auto outcome = catch_panic("text extraction", [&] { return shared.extract(path, shared.stop); });
  // A run cut short by stopping counts neither as done nor as failed, while a real failure counts
  // as both.
  if (shared.stop.requested()) return std::nullopt;
  ++shared.done;
  if (outcome && *outcome) return std::move(**outcome);

  ++shared.failed;
  if (!outcome) {
    LOG.warn("content: extractor panicked on {}", path);
  } else if (outcome->error().os_code() != 0) {
    LOG.debug("content: cannot read {}: {}", path, outcome->error());
  } else {
    LOG.debug("content: cannot extract {}: {}", path, outcome->error());
  }
  return std::nullopt;
}

void deliver(Shared& shared, const std::string& key, Job job, std::optional<std::string> text) {
  // Held over the send: dispatch either marks the job in time or sends its deletion afterwards.
  const auto in_flight = shared.in_flight.lock();
  const auto entry = in_flight->find(key);
  if (entry == in_flight->end() || entry->second.ticket != job.ticket) return;
  if (text && !entry->second.removed) {
    std::vector<index::WriteOp> ops;
    ops.emplace_back(
        index::Upsert{std::move(job.doc.path), std::move(*text), job.doc.mtime, job.doc.size});
    shared.writes.send(std::move(ops));
  }
  in_flight->erase(entry);
}

}  // namespace

void run_job(Shared& shared, const std::string& key) {
  std::optional<Job> job = take_job(shared, key);
  const bool was_pending = job.has_value();
  if (was_pending) {
    std::optional<std::string> text = extract_and_count(shared, job->doc.path);
    deliver(shared, key, std::move(*job), std::move(text));
  }

  // Also after a cancelled job, which may have been the last.
  const auto pending = shared.pending.lock();
  // Lowered only after deliver(), so at zero the texts of all jobs taken are queued ahead of Idle.
  if (was_pending) --shared.extracting;
  if (shared.extracting == 0 && pending->empty()) {
    shared.current.lock()->clear();
    shared.writes.send(Idle{});
  }
}

void worker_main(Shared& shared) {
  while (const auto key = shared.jobs.receive()) {
    shared.writes.wait_for_room();
    // After a stop the remaining keys are still received but dropped, so the loop can end once the
    // channel is closed.
    if (!shared.stop.requested()) run_job(shared, *key);
  }
}

}  // namespace ruze::content::indexer
