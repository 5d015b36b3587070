#include "ruze-fs/usn/pending.h"

#include <utility>

#include "ruze-fs/ntfs/basics.h"

namespace ruze::fs::usn {
namespace {

bool has_old_name(const UsnRecord& record) {
  return record.has_any(reason::RenameOldName) && !record.has_any(reason::RenameNewName);
}

// Such a record names the link that came or went, not the file's entry in the index.
bool names_another_link(const UsnRecord& record) {
  return record.has_any(reason::HardLinkChange) &&
         !record.has_any(reason::RenameNewName | reason::FileCreate);
}

void update(PendingUsnChange& change, UsnRecord record) {
  change.reasons |= record.reasons;
  if (record.has_any(reason::FileDelete)) {
    change.deleted = true;
    return;
  }
  if (std::exchange(change.deleted, false)) change.recreated = true;
  change.file_reference = record.file_reference;
  change.attributes = record.attributes;
  change.time_stamp = record.time_stamp;
  if (names_another_link(record)) return;
  change.parent_reference = record.parent_reference;
  change.name = std::move(record.name);
}

}  // namespace

void PendingSet::fold(UsnRecord record) {
  const uint64_t number = ntfs::record_number(record.file_reference);
  if (number < ntfs::FIRST_USER_RECORD || has_old_name(record)) return;
  const auto [position, is_new] = positions_.try_emplace(number, changes_.size());
  if (is_new) {
    const bool deleted = record.has_any(reason::FileDelete);
    changes_.push_back({std::move(record), deleted});
  } else {
    update(changes_[position->second], std::move(record));
  }
}

void PendingSet::clear() {
  changes_.clear();
  positions_.clear();
}

}  // namespace ruze::fs::usn
