// The journal has one record for a moved folder and none for what it holds, so the index must never
// drop a folder that lives on. Folding has lost the order of events, and a batch therefore goes in
// three steps that are safe whatever that order was: moved folders are set aside under the root,
// then everything is removed that is gone, then everything else is put in its place. Neither can a
// removal take a folder that had left, nor a move put one below itself.
#include "ruze-fs/usn/batch.h"

#include <algorithm>

#include "ruze-base/ascii.h"
#include "ruze-fs/entry_meta.h"
#include "ruze-fs/ntfs/basics.h"
#include "ruze-platform/os_error.h"

namespace ruze::fs::usn {
namespace {

namespace os_code = platform::os_code;

constexpr uint64_t REMOVED_LINKS = 4;
constexpr size_t MAX_CACHED_PARENTS = 65'536;
constexpr uint32_t NEWLY_NAMED = reason::FileCreate | reason::RenameNewName;
constexpr uint32_t GONE_CODES[] = {os_code::FileNotFound, os_code::PathNotFound,
                                   os_code::InvalidParameter, os_code::DeletePending,
                                   os_code::ElementNotFound};

struct Finding {
  enum class Verdict { Gone, LeaveAlone, Present };
  Verdict verdict;
  core::EntryMeta meta;  // when present
};
using enum Finding::Verdict;

bool is_gone(const Result<platform::FileState>& state) {
  if (state) return state->delete_pending;
  return std::ranges::count(GONE_CODES, state.error().os_code()) > 0;
}

platform::FileInfo journal_info(const PendingUsnChange& change) {
  return {.modified = change.time_stamp,
          .created = change.has_any(reason::FileCreate) ? change.time_stamp : 0,
          .attributes = change.attributes};
}

Finding examine(platform::VolumeDevice& volume, const PendingUsnChange& change) {
  if (change.deleted) return {Gone};
  const Result<platform::FileState> state = volume.file_state(change.file_reference);
  const bool gone = is_gone(state);
  if (state && !gone) {
    // The record may name another link than the one that the index has under this key.
    const bool has_links = state->link_count > 1 || change.has_any(reason::HardLinkChange);
    if (has_links && !change.has_any(NEWLY_NAMED)) return {LeaveAlone};
    return {Present, entry_meta(state->info)};
  }
  const platform::FileInfo told = journal_info(change);
  // A folder goes only with its own delete record: those before it, which are still unread, may
  // move something out of it.
  if (gone && !told.is_dir()) return {Gone};
  return change.has_any(NEWLY_NAMED) ? Finding{Present, entry_meta(told)} : Finding{LeaveAlone};
}

void push_removals(std::vector<UsnChange>& batch, uint64_t record) {
  for (uint64_t link = 0; link < REMOVED_LINKS; ++link) {
    batch.push_back({UsnChange::Kind::Remove, ntfs::entry_key(record, link)});
  }
}

}  // namespace

std::vector<UsnChange> BatchMaker::make_batch(const std::vector<PendingUsnChange>& pending) {
  std::vector<UsnChange> set_aside, removals, upserts;
  upserts.reserve(pending.size());
  for (const PendingUsnChange& change : pending) {
    const uint64_t record = ntfs::record_number(change.file_reference);
    const auto [verdict, meta] = examine(volume_, change);
    if (verdict == LeaveAlone) continue;
    const bool stays = verdict == Present && is_indexed_folder(change.parent_reference);
    if (!stays || change.recreated) push_removals(removals, record);
    if (!stays) continue;
    upserts.push_back({UsnChange::Kind::Upsert, record,
                       ntfs::record_number(change.parent_reference), change.name, meta});
    if (meta.is_dir && change.has_any(reason::RenameNewName) && !change.recreated) {
      set_aside.emplace_back(upserts.back()).parent_key = core::ROOT_KEY;
    }
  }
  const bool order_matters = !removals.empty() || set_aside.size() > 1;
  if (!order_matters) return upserts;
  std::vector<UsnChange> batch = std::move(set_aside);
  std::ranges::move(removals, std::back_inserter(batch));
  std::ranges::move(upserts, std::back_inserter(batch));
  return batch;
}

bool BatchMaker::is_indexed_folder(uint64_t reference) {
  const uint64_t record = ntfs::record_number(reference);
  if (record < ntfs::FIRST_USER_RECORD) return record == core::ROOT_KEY;
  if (const auto known = inside_extend_.find(reference); known != inside_extend_.end()) {
    return !known->second;
  }
  const Result<std::string> path = volume_.file_path(reference);
  const bool inside = path && ascii::starts_with_ignoring_case(*path + '\\', R"(\$Extend\)");
  if (inside_extend_.size() >= MAX_CACHED_PARENTS) inside_extend_.clear();
  inside_extend_.emplace(reference, inside);
  return !inside;
}

}  // namespace ruze::fs::usn
