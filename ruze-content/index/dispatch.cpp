#include "ruze-content/index/dispatch.h"

#include <algorithm>
#include <span>

#include "ruze-content/extract/doc_kind.h"

namespace ruze::content::indexer {
namespace {

// The workers and the writer get a turn at the locks after this many documents.
constexpr size_t ITEMS_PER_LOCK = 4096;

struct Offer {
  std::string key;
  ContentCandidate doc;
};

void reload_after_clear(Shared& shared) {
  // Held while loading, or the load could replace what the writer has recorded meanwhile.
  const auto indexed = shared.indexed.lock();
  const uint64_t clears = shared.index->clears;
  if (std::exchange(indexed->seen_clears, clears) == clears) return;
  auto files = index::load_files(*shared.index);
  if (!files) LOG.error("content indexer: reload after clear failed: {}", files.error());
  indexed->files = std::move(files).value_or(index::FileMap());
}

// One offer for each document, in the order of first mention, with what was said of it last.
std::vector<Offer> latest_offers(std::vector<ContentCandidate> items) {
  std::vector<Offer> offers;
  std::unordered_map<std::string, size_t> places;
  for (ContentCandidate& item : items) {
    const auto [place, is_new] = places.try_emplace(path_key(item.path), offers.size());
    if (is_new) offers.push_back({place->first});
    offers[place->second].doc = std::move(item);
  }
  return offers;
}

// Whether the database holds this version and will go on holding it. A file that was moved away
// and back looks unchanged, while its deletion is still on the way to the writer.
bool is_up_to_date(const Shared& shared, const Indexed& indexed, const Offer& offer) {
  const auto stored = indexed.files.find(offer.key);
  if (stored == indexed.files.end()) return false;
  if (stored->second != index::FileStamp{offer.doc.mtime, offer.doc.size}) return false;
  if (shared.in_flight.lock()->contains(offer.key)) return false;
  return !shared.writes.writing(offer.key);
}

// Makes the new and changed documents pending, and sends a job for each that was not yet.
void queue_changed(Shared& shared, std::span<Offer> offers) {
  std::vector<std::string> new_keys;
  {
    const auto indexed = shared.indexed.lock();
    const auto pending = shared.pending.lock();
    for (Offer& offer : offers) {
      if (!pending->contains(offer.key)) {
        if (is_up_to_date(shared, *indexed, offer)) continue;
        new_keys.push_back(offer.key);
      }
      (*pending)[offer.key] = std::move(offer.doc);
    }
  }
  for (std::string& key : new_keys) shared.jobs.send(std::move(key));
}

// Drops the waiting jobs for the keys that `covers` accepts, and the results of the running ones.
// A worker that finished earlier has sent its text already, ahead of the deletion that follows.
template <class Predicate>
void cancel_jobs(Shared& shared, Predicate covers) {
  std::erase_if(*shared.pending.lock(), [&](const auto& entry) { return covers(entry.first); });
  const auto in_flight = shared.in_flight.lock();
  for (auto& [key, job] : *in_flight) job.removed |= covers(key);
}

void delete_too_large(Shared& shared, const KeySet& keys) {
  if (keys.empty()) return;
  cancel_jobs(shared, [&](const std::string& key) { return keys.contains(key); });
  std::vector<index::WriteOp> removals;
  for (const std::string& key : keys) {
    if (shared.writes.writing(key) || shared.indexed.lock()->files.contains(key)) {
      removals.emplace_back(index::Remove{key});
    }
  }
  if (!removals.empty()) shared.writes.send(std::move(removals));
}

void prune(Shared& shared, PrefixSet prefixes, KeySet keep) {
  auto order = std::make_shared<const Prune>(std::move(prefixes), std::move(keep));
  cancel_jobs(shared, [&](const std::string& key) { return order->covers(key); });
  shared.writes.send(std::move(order));
}

void dispatch_candidates(Shared& shared, Candidates request) {
  KeySet seen;
  KeySet too_large;
  std::vector<Offer> wanted;
  for (Offer& offer : latest_offers(std::move(request.items))) {
    if (request.roots) seen.insert(offer.key);
    if (!office::doc_kind(office::file_ext(offer.key))) continue;
    if (offer.doc.size > shared.max_bytes) {
      too_large.insert(std::move(offer.key));
    } else {
      wanted.push_back(std::move(offer));
    }
  }
  for (size_t at = 0; at < wanted.size(); at += ITEMS_PER_LOCK) {
    queue_changed(shared,
                  std::span(wanted).subspan(at, std::min(ITEMS_PER_LOCK, wanted.size() - at)));
  }
  delete_too_large(shared, too_large);
  // Whatever spelling its key has, a document under a root that the sync did not offer is gone.
  if (request.roots) {
    prune(shared, PrefixSet(*request.roots, PrefixSet::Match::AnyCase), std::move(seen));
  }
}

}  // namespace

void dispatch_request(Shared& shared, ContentRequest request) {
  reload_after_clear(shared);
  if (const auto* removed = std::get_if<Removed>(&request)) {
    // Not its twin in other letter case, where that is another file.
    prune(shared, PrefixSet(removed->paths, PrefixSet::Match::Keys), {});
  } else {
    dispatch_candidates(shared, std::get<Candidates>(std::move(request)));
  }
}

void dispatch_main(Shared& shared) {
  while (auto request = shared.inbox.receive()) {
    const bool stopping = shared.stop.requested();
    if (!stopping) dispatch_request(shared, std::move(*request));
    --shared.requests;
    if (stopping) return;
  }
}

}  // namespace ruze::content::indexer
