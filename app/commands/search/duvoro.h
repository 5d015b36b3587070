// The search command: from the text of the search box to a kept result set. Any thread that holds
// no lock of the state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/state/state.h"
#include "ruze-base/json/writer.h"
#include "ruze-core/search/duvoro.h"

namespace ruze::app {

// Where to search.
struct ScopeArg {
  enum class Kind { All, Folder, Group };

  Kind kind = Kind::All;
  std::string target;  // the folder's path, or the group's name
};

Result<> read_json(const json::Value& value, ScopeArg& out);

// Any word that names no column sorts by name.
core::SortKey parse_sort_key(std::string_view word);

struct DuvoroJob {
  std::string query;
  ScopeArg scope;
  core::SortKey sort = core::SortKey::Name;
  bool descending = false;
  bool match_case = false;
  bool whole_word = false;
  bool match_path = false;
  bool regex = false;
  std::string filter;  // "files" or "folders"; anything else lets both through
};

struct DuvoroReply {
  uint64_t gen = 0;
  uint64_t total = 0;
  double elapsed_ms = 0;
  std::optional<std::string> error;  // why there is no result
};

void write_json(json::Writer& out, const DuvoroReply& reply);

DuvoroReply run_duvoro(AppState& state, const SearchTicket& ticket, const DuvoroJob& job);

}  // namespace ruze::app
