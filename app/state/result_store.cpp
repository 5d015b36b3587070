#include "app/state/result_store.h"

#include <algorithm>

namespace ruze::app {
namespace {
constexpr size_t KEPT_RESULT_SETS = 4;
}

SearchTicket ResultStore::begin_search() {
  const auto latest = latest_.lock();
  latest->cancelled.request();
  *latest = {latest->gen + 1, StopFlag()};
  return *latest;
}

void ResultStore::cancel_search() { latest_.lock()->cancelled.request(); }

uint64_t ResultStore::next_generation() { return ++latest_.lock()->gen; }

void ResultStore::push_result_set(ResultSet set) {
  auto kept = std::make_shared<const ResultSet>(std::move(set));
  const auto sets = sets_.lock();
  sets->push_back(std::move(kept));
  if (sets->size() > KEPT_RESULT_SETS) sets->pop_front();
}

std::shared_ptr<const ResultSet> ResultStore::find(uint64_t gen) const {
  const auto sets = sets_.lock();
  const auto found = std::ranges::find(*sets, gen, &ResultSet::gen);
  return found == sets->end() ? nullptr : *found;
}

std::shared_ptr<const ResultSet> ResultStore::newest() const {
  const auto sets = sets_.lock();
  return sets->empty() ? nullptr : sets->back();
}

}  // namespace ruze::app
