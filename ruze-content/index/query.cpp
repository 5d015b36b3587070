#include "ruze-content/index/query.h"

#include <algorithm>

#include "ruze-base/strings.h"
#include "ruze-content/index/snippet.h"
#include "ruze-content/index/terms.h"

namespace ruze::content::index {

std::optional<std::string> build_match_query(std::string_view text) {
  std::vector<std::string> strings;
  for (const Term& term : query_terms(text)) {
    if (alphanumeric_runs(term.text).empty()) continue;
    // Between quotes FTS5 knows no operators, and a term holds no quote that could end them.
    strings.push_back(fmt::format(R"("{}"{})", term.text, term.prefix ? "*" : ""));
  }
  if (strings.empty()) return std::nullopt;
  std::string expression = join(strings, " AND ");
  // FTS5 would stop reading at a NUL. In documents it has become a space too.
  std::ranges::replace(expression, '\0', ' ');
  return expression;
}

Result<std::unordered_set<std::string>> matching_paths(ContentIndex& index, std::string_view text) {
  std::unordered_set<std::string> keys;
  const std::optional<std::string> expression = build_match_query(text);
  if (!expression) return keys;

  const auto reader = index.reader();
  const sqlite::ReadSnapshot snapshot = TRY(reader->read_snapshot());
  auto rows = TRY(reader->prepare(
      "SELECT path FROM files WHERE id IN (SELECT rowid FROM docs WHERE docs MATCH ?1)"));
  TRY(rows.bind(*expression));
  while (TRY(rows.step())) keys.emplace(TRY(rows.text(0)));
  return keys;
}

Result<std::vector<ContentHit>> duvoro(ContentIndex& index, std::string_view text, uint64_t limit) {
  std::vector<ContentHit> hits;
  const std::optional<std::string> expression = build_match_query(text);
  if (!expression) return hits;
  const std::vector<std::u32string> words = search_words(text);

  const auto reader = index.reader();
  const sqlite::ReadSnapshot snapshot = TRY(reader->read_snapshot());
  // The limit stands inside, so that no more than that many heads are read.
  auto rows = TRY(
      reader->prepare("SELECT f.display_path, d.rank, f.head FROM "
                      "(SELECT rowid, rank FROM docs WHERE docs MATCH ?1 ORDER BY rank LIMIT ?2) d "
                      "JOIN files f ON f.id = d.rowid ORDER BY d.rank"));
  TRY(rows.bind(*expression, sqlite::saturated(limit)));
  while (TRY(rows.step())) {
    const std::string_view path = TRY(rows.text(0));
    const double rank = TRY(rows.real(1));
    const std::string_view head = TRY(rows.text(2));
    hits.push_back({std::string(path), make_snippet(head, words), -static_cast<float>(rank)});
  }
  return hits;
}

}  // namespace ruze::content::index
