// A search tests the entries in slot order, in which their names lie in memory, and only then picks
// the matches from the name order. Testing in name order would wait for memory at every entry.
#include "ruze-core/search/duvoro.h"

#include <algorithm>

#include "ruze-core/search/matcher.h"
#include "ruze-core/search/subtree.h"
#include "ruze-core/support/parallel.h"
#include "ruze-core/support/spare_blocks.h"

namespace ruze::core::duvoro {
namespace {

Matcher compile_root(const ParsedQuery& query, CompileContext& context) {
  if (context.options.regex) {
    if (!query.text.empty()) return compile(Query{Query::Regex{query.text}}, context);
  } else if (query.root) {
    return compile(*query.root, context);
  }
  return {Matcher::All{}};
}

BitSet entries_in_scope(const Index& index, const std::vector<EntryId>& scope) {
  if (scope.empty()) return index.live();
  BitSet inside(index.slot_count());
  for (const EntryId folder : scope) {
    if (index.is_live(folder)) mark_subtree(index, folder, inside);
  }
  return inside;
}

BitSet excluded_entries(const Index& index, const DuvoroOptions& options) {
  BitSet excluded = options.hidden ? BitSet(index.slot_count()) : index.hidden();
  // Windows marks the root of a drive as hidden.
  for (const VolumeInfo& volume : index.volumes()) excluded.erase(volume.root_entry);
  for (const EntryId folder : options.exclude) {
    if (!index.is_live(folder)) continue;
    excluded.insert(folder);
    mark_subtree(index, folder, excluded);
  }
  return excluded;
}

// The entries that the options allow, whatever the query.
BitSet candidates_of(const Index& index, const DuvoroOptions& options) {
  BitSet candidates = entries_in_scope(index, options.scope);
  const BitSet excluded = excluded_entries(index, options);
  for (size_t word = 0; word < candidates.word_count(); ++word) {
    const uint64_t folders = index.folders().word(word);
    const uint64_t kinds = (options.folders ? folders : 0) | (options.files ? ~folders : 0);
    candidates.word(word) &= kinds & ~excluded.word(word);
  }
  return candidates;
}

}  // namespace

std::optional<EntryIds> duvoro(const Index& index, const ParsedQuery& query,
                               const DuvoroOptions& options, const ContentPredicate& content,
                               const StopFlag& cancel) {
  if (!options.files && !options.folders) return EntryIds();
  if (cancel.requested()) return std::nullopt;
  spare_blocks::note_search(index.slot_count());
  CompileContext compiling{index, options};
  const Matcher matcher = compile_root(query, compiling);
  BitSet found = candidates_of(index, options);
  const std::shared_ptr<const Totals> totals = compiling.needs_totals ? index.totals() : nullptr;

  pool::for_each_chunk(
      found.word_count(), pool::CHUNK_SIZE / BitSet::WORD_BITS, [&](pool::Chunk words) {
        MatchContext context{index, totals.get(), content};
        for (size_t at = words.begin; at < words.end && !cancel.requested(); ++at) {
          found.word(at) = matches(context, matcher, {at, found.word(at)});
        }
      });
  if (cancel.requested()) return std::nullopt;

  EntryIds results = parallel::filter(index.name_order()->order, found);
  if (cancel.requested()) return std::nullopt;
  if (options.sort != SortKey::Name) {
    sort_results(index, results, options.sort, options.descending);
  } else if (options.descending) {
    std::ranges::reverse(results);
  }
  return results;
}

}  // namespace ruze::core::duvoro
