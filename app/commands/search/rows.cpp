/*
 * Serves windows of rows from the kept result sets and re-sorts such sets. Asking for rows only
 * picks a span of ids and keeps their set alive through a shared pointer. The rows themselves are
 * made while the window is written, by one reader under one index lock. Sorting works on a copy
 * that is stored as a new set, so windows on the old one stay intact.
 */
#include "app/commands/search/rows.h"

#include <span>

#include "app/commands/entries.h"
#include "ruze-base/file_time.h"
#include "ruze-core/index/path_writer.h"

namespace ruze::app {
namespace {

constexpr uint64_t MAX_ROWS_PER_CALL = 5000;

// Ticks count from an epoch before 1970, so an unset 0 would otherwise come out as a large
// negative time.
int64_t unix_milliseconds(int64_t ticks) {
  return ticks <= 0 ? 0 : (ticks - UNIX_EPOCH_TICKS) / TICKS_PER_MILLISECOND;
}

// Makes the rows of one window under one hold of the index lock. Rows next to each other mostly
// share the start of their folders' paths, which is then written once.
class RowReader {
 public:
  RowReader(const core::Index& index, const Snippets& snippets, std::span<const core::EntryId> ids);

  // Valid until the next call.
  ResultRow row(core::EntryId id);

 private:
  // Both references must outlive the reader.
  const core::Index& index_;
  const Snippets& snippets_;
  core::PathWriter folders_;
  std::shared_ptr<const core::Totals> totals_;  // null for a window of files
  // Backs the `ext` view of the latest row, which is why the next call invalidates that view.
  std::string ext_;
};

RowReader::RowReader(const core::Index& index, const Snippets& snippets,
                     std::span<const core::EntryId> ids)
    : index_(index), snippets_(snippets), folders_(index, core::PathWriter::Form::Stored) {
  folders_.prefetch(ids);
  for (const core::EntryId id : ids) {
    if (!index_.is_live(id) || !index_.entry(id).is_dir()) continue;
    // They cost a pass over the index after each change, which files can do without.
    if (!totals_) totals_ = index_.totals();
    // Only a hint to the processor. The bound keeps the address inside the array for ids that the
    // totals do not cover.
    if (id < totals_->sizes.size()) __builtin_prefetch(&totals_->sizes[id]);
  }
}

// The id must be one of those given to the constructor, under the same lock. Only then is totals_
// sure to be set for a folder, whose size is read through it.
ResultRow RowReader::row(core::EntryId id) {
  if (!index_.is_live(id)) return {id};
  const core::Entry& entry = index_.entry(id);
  ext_ = lower_extension(index_, id);
  const auto snippet = snippets_.find(id);
  return {.id = id,
          .name = display_name(index_, id),
          .path = index_.is_live(entry.parent)
                      ? std::string_view(folders_.write_entry_path(entry.parent))
                      : "",
          .ext = ext_,
          .size = entry.is_dir() ? totals_->size_of(id) : entry.size,
          .is_dir = entry.is_dir(),
          .modified = unix_milliseconds(entry.modified),
          .created = unix_milliseconds(entry.created),
          .snippet = snippet == snippets_.end() ? std::nullopt
                                                : std::optional<std::string_view>(snippet->second)};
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

void write_json(json::Writer& out, const RowWindow& window) {
  out.begin_array();
  if (window.set) {
    // Held until the last row is written, since the rows are views into the index.
    const auto index = window.state.index.read();
    RowReader rows(*index, window.set->snippets, window.ids);
    for (const core::EntryId id : window.ids) out.value(rows.row(id));
  }
  out.end_array();
}

RowWindow get_rows(const AppState& state, uint64_t gen, uint64_t offset, uint64_t count) {
  auto set = state.results.find(gen);
  // An offset at or past the end gives the same empty window as a set that is gone. It also keeps
  // the subtraction below from wrapping around.
  if (!set || offset >= set->ids.size()) return {state};
  // With 12 ids, offset 10 and count 50, the window holds the last 2 ids.
  const auto ids = std::span<const core::EntryId>(set->ids).subspan(
      offset, std::min<uint64_t>({count, MAX_ROWS_PER_CALL, set->ids.size() - offset}));
  // Moving the shared pointer leaves the vector where it is, so the span stays valid.
  return {state, std::move(set), ids};
}

Result<SortReply> sort_results(AppState& state, uint64_t gen, core::SortKey key, bool descending) {
  const auto source = state.results.find(gen);
  if (!source) return fail("result set {} is gone", gen);
  ResultSet sorted = *source;
  core::duvoro::sort_results(*state.index.read(), sorted.ids, key, descending);
  // Puts the new generation into the copy and the reply at once, before the copy is moved away.
  const SortReply reply{sorted.gen = state.results.next_generation()};
  state.results.push_result_set(std::move(sorted));
  return reply;
}

}  // namespace ruze::app
