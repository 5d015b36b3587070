#include "app/commands/search/rows.h"

#include <span>

#include "app/commands/entries.h"
#include "ruze-base/file_time.h"

namespace ruze::app {
namespace {

constexpr uint64_t MAX_ROWS_PER_CALL = 5000;

int64_t unix_milliseconds(int64_t ticks) {
  return ticks <= 0 ? 0 : (ticks - UNIX_EPOCH_TICKS) / TICKS_PER_MILLISECOND;
}

ResultRow row_of(const core::Index& index, core::EntryId id, const Snippets& snippets) {
  if (!index.is_live(id)) return {id};
  const core::Entry& entry = index.entry(id);
  const auto snippet = snippets.find(id);
  return {.id = id,
          .name = display_name(index, id),
          .path = index.entry_path(entry.parent),
          .ext = lower_extension(index, id),
          // The totals cost a pass over the index after each change, which files can do without.
          .size = entry.is_dir() ? index.totals()->size_of(id) : entry.size,
          .is_dir = entry.is_dir(),
          .modified = unix_milliseconds(entry.modified),
          .created = unix_milliseconds(entry.created),
          .snippet = snippet == snippets.end() ? std::nullopt : std::optional(snippet->second)};
}

}  // namespace

void write_json(json::Writer& out, const ResultRow& row) {
  out.begin_object().member("id", row.id).member("name", row.name).member("path", row.path);
  out.member("ext", row.ext).member("size", row.size).member("isDir", row.is_dir);
  out.member("modified", row.modified).member("created", row.created);
  if (row.snippet) out.member("snippet", *row.snippet);
  out.end_object();
}

void write_json(json::Writer& out, const SortReply& reply) {
  out.begin_object().member("gen", reply.gen).end_object();
}

std::vector<ResultRow> get_rows(const AppState& state, uint64_t gen, uint64_t offset,
                                uint64_t count) {
  const auto set = state.results.find(gen);
  if (!set || offset >= set->ids.size()) return {};
  const auto window = std::span(set->ids).subspan(
      offset, std::min<uint64_t>({count, MAX_ROWS_PER_CALL, set->ids.size() - offset}));

  std::vector<ResultRow> rows;
  rows.reserve(window.size());
  const auto index = state.index.read();
  for (const core::EntryId id : window) rows.push_back(row_of(*index, id, set->snippets));
  return rows;
}

Result<SortReply> sort_results(AppState& state, uint64_t gen, core::SortKey key, bool descending) {
  const auto source = state.results.find(gen);
  if (!source) return fail("result set {} is gone", gen);
  ResultSet sorted = *source;
  core::duvoro::sort_results(*state.index.read(), sorted.ids, key, descending);
  const SortReply reply{sorted.gen = state.results.next_generation()};
  state.results.push_result_set(std::move(sorted));
  return reply;
}

}  // namespace ruze::app
