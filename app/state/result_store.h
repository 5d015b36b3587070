// The results that the page can still ask rows of, and the search that runs now. Any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "ruze-base/guarded.h"
#include "ruze-base/stop_flag.h"
#include "ruze-core/index/entry.h"

namespace ruze::app {

using Snippets = std::unordered_map<core::EntryId, std::string>;

// One search's result. It never changes once it is stored.
struct ResultSet {
  std::string query;   // as the page sent it
  core::EntryIds ids;  // in display order
  Snippets snippets;
  uint64_t gen = 0;
};

struct SearchTicket {
  uint64_t gen;
  StopFlag cancelled;
};

class ResultStore {
 public:
  // Numbers a new search and cancels the one before it, in one step, so that a search can only be
  // cancelled by one with a higher number.
  SearchTicket begin_search();
  void cancel_search();
  // A number for a result that comes from no search.
  uint64_t next_generation();

  // Keeps the set, and lets the oldest one go when there are too many.
  void push_result_set(ResultSet set);
  // Null when there is none.
  std::shared_ptr<const ResultSet> find(uint64_t gen) const;
  std::shared_ptr<const ResultSet> newest() const;

 private:
  Guarded<SearchTicket> latest_;
  Guarded<std::deque<std::shared_ptr<const ResultSet>>> sets_;  // oldest first
};

}  // namespace ruze::app
