// Reading and re-sorting the kept result sets. Any thread that holds no lock of the state.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "app/state/state.h"
#include "ruze-base/json/writer.h"
#include "ruze-core/search/duvoro.h"

namespace ruze::app {

// An entry as it is now. Of one that has gone since the search, only the id is left. The texts
// last while the index lock is held, and until the next row of the same window is made.
struct ResultRow {
  core::EntryId id;
  std::string_view name;
  std::string_view path;  // of its folder
  std::string_view ext;
  uint64_t size = 0;  // of a folder: all that lies below it
  bool is_dir = false;
  int64_t modified = 0;  // these two in milliseconds since 1970; 0 when unknown
  int64_t created = 0;
  std::optional<std::string_view> snippet;
};

// Ids of a kept set, whose rows are read from the index as they are written: all under one hold of
// its lock, and no text copied but into the reply.
struct RowWindow {
  const AppState& state;
  std::shared_ptr<const ResultSet> set;  // null when it is no longer kept
  std::span<const core::EntryId> ids;
};

struct SortReply {
  uint64_t gen;
};

void write_json(json::Writer& out, const ResultRow& row);
void write_json(json::Writer& out, const RowWindow& window);
void write_json(json::Writer& out, const SortReply& reply);

// No rows of a set that is no longer kept: the page then searches again.
RowWindow get_rows(const AppState& state, uint64_t gen, uint64_t offset, uint64_t count);

// Keeps the set in another order, under a new generation.
Result<SortReply> sort_results(AppState& state, uint64_t gen, core::SortKey key, bool descending);

}  // namespace ruze::app
