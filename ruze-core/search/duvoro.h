// Searching the index, sorting results and completing names, all on the work pool. Any thread that
// holds the index for reading.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-base/stop_flag.h"
#include "ruze-core/index/index.h"
#include "ruze-core/query/query.h"

namespace ruze::core {

enum class SortKey : uint8_t { Name, Path, Ext, Size, Modified, Created };

struct DuvoroOptions {
  std::vector<EntryId> scope;    // only what lies below these; none means everywhere
  std::vector<EntryId> exclude;  // neither these nor what lies below them
  bool match_case = false;
  bool whole_word = false;
  bool match_path = false;
  bool regex = false;  // the query's text is one pattern
  bool files = true;
  bool folders = true;
  bool hidden = true;  // entries with the hidden or system attribute; roots pass regardless
  bool descending = false;
  SortKey sort = SortKey::Name;
};

// Whether an entry is a hit for the text of a content: term. Called by several threads at once.
// Without one, content: terms match nothing.
using ContentPredicate = std::function<bool(std::string_view term, EntryId id)>;

namespace duvoro {

// Every match, in the order asked for; nothing when the search was cancelled.
std::optional<EntryIds> duvoro(const Index& index, const ParsedQuery& query,
                               const DuvoroOptions& options, const ContentPredicate& content,
                               const StopFlag& cancel);

// Ties fall to the name order, and descending is the exact reverse. The ids need not be live.
void sort_results(const Index& index, EntryIds& ids, SortKey key, bool descending);

// The names that start with `prefix` in any letter case, the most frequent first.
std::vector<std::string> name_completions(const Index& index, std::string_view prefix,
                                          size_t max_count);

}  // namespace duvoro
}  // namespace ruze::core
