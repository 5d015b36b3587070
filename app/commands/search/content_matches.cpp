/*
 * Answers the content terms of a query in two steps, so that the database work needs no index
 * lock. First the paths that match each term, and the best snippets, are fetched as strings.
 * Later, with an index at hand, the paths are turned into ids for the matcher and for the snippet
 * map. A path that the index does not know drops out at that second step.
 */
#include "app/commands/search/content_matches.h"

#include <map>

#include "ruze-base/strings.h"
#include "ruze-base/unicode.h"

namespace ruze::app {
namespace {
constexpr uint64_t MAX_SNIPPETS = 500;
}

Result<ContentMatches> ContentMatches::find(const AppState& state, const core::ParsedQuery& query) {
  ContentMatches matches;
  std::vector<std::string> texts;
  if (query.root) core::query::content_terms(*query.root, texts);
  if (texts.empty()) return matches;
  const std::shared_ptr<ContentRuntime> runtime = *state.content_indexer.lock();
  if (!runtime) return matches;

  // The database may still hold the documents of a folder that was just taken off the list.
  const ContentConfig config = ContentConfig::from(*state.settings.read());
  for (const std::string& text : texts) {
    const auto paths = TRY(with_context(content::index::matching_paths(*runtime->database, text),
                                        "content search failed"));
    // The term is kept even when no path matched, so that the predicate rejects every entry for it
    // instead of being null.
    Term& term = matches.terms_.emplace_back(text);
    for (const std::string& path : paths) {
      if (config.is_under_root(path)) term.paths.push_back(path);
    }
  }
  // A result without snippets is still a result.
  auto best = content::index::duvoro(*runtime->database, join(texts, " "), MAX_SNIPPETS);
  if (best) matches.best_ = std::move(*best);
  return matches;
}

core::ContentPredicate ContentMatches::predicate(const core::Index& index) const {
  if (terms_.empty()) return nullptr;
  std::map<std::string, core::BitSet, std::less<>> documents;
  for (const Term& term : terms_) {
    core::BitSet ids(index.slot_count());
    for (const std::string& path : term.paths) {
      if (const auto id = index.lookup_path(path)) ids.insert(*id);
    }
    // The lookup compares exactly, so the ids are stored under both spellings: for "Foo", as "foo"
    // and as "Foo". The copy has to come before the move.
    documents[to_lower(term.text)] = ids;
    documents[term.text] = std::move(ids);
  }
  return [documents = std::move(documents)](std::string_view term, core::EntryId id) {
    const auto found = documents.find(term);
    return found != documents.end() && found->second.contains(id);
  };
}

Snippets ContentMatches::snippets(const core::Index& index) const {
  Snippets snippets;
  for (const content::ContentHit& hit : best_) {
    if (const auto id = index.lookup_path(hit.display_path)) snippets[*id] = hit.snippet;
  }
  return snippets;
}

}  // namespace ruze::app
