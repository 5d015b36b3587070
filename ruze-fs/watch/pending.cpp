#include "ruze-fs/watch/pending.h"

#include <algorithm>

#include "ruze-base/log.h"
#include "ruze-fs/entry_meta.h"
#include "ruze-platform/directory.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::fs::watch {
namespace {

namespace os_code = platform::os_code;
using enum platform::FileAction;
using Kind = FsChange::Kind;

constexpr log::Target LOG{"ruze_fs::watch"};

constexpr uint32_t MISSING_CODES[] = {os_code::FileNotFound, os_code::PathNotFound,
                                      os_code::InvalidDrive, os_code::BadNetPath,
                                      os_code::BadNetName};

// Replaces the short names in `path` by the long ones. Where one cannot be resolved, gives the
// folder that holds it.
std::optional<std::string> resolve_short_names(std::string& path) {
  for (size_t start = 0; start < path.size();) {
    size_t end = std::min(path.find('\\', start), path.size());
    if (platform::may_be_short_name(std::string_view(path).substr(start, end - start))) {
      const std::string_view named = std::string_view(path).substr(0, end);
      Result<std::string> resolved = platform::long_path(named);
      if (!resolved) return std::string(platform::parent_path(named));
      end = resolved->size();
      path = *resolved + path.substr(named.size());
    }
    start = end + 1;
  }
  return std::nullopt;
}

void push_tree(std::vector<FsChange>& batch, std::string top_path, platform::Folder top,
               const StopFlag& stop) {
  std::vector<std::pair<std::string, platform::Folder>> folders;
  folders.emplace_back(std::move(top_path), std::move(top));
  while (!folders.empty() && !stop.requested()) {
    const auto [folder_path, folder] = std::move(folders.back());
    folders.pop_back();
    (void)folder.list([&](platform::DirEntry&& entry) {
      std::string path = platform::join_path(folder_path, entry.name);
      if (entry.contents) folders.emplace_back(path, std::move(*entry.contents));
      batch.push_back({Kind::Upsert, std::move(path), entry_meta(entry.info)});
      return true;
    });
  }
}

void push_changes(std::vector<FsChange>& batch, const PendingPath& pending, const StopFlag& stop) {
  Result<platform::DirEntry> found = platform::examine(pending.path);
  if (!found) {
    if (std::ranges::count(MISSING_CODES, found.error().os_code()) > 0) {
      batch.push_back({Kind::Remove, pending.path});
    } else {
      LOG.debug("watch: cannot stat {}: {}", pending.path, found.error());
    }
    return;
  }
  // What stood here before may have been a folder, whose contents left without a word.
  const bool is_another = pending.vanished || (pending.appeared && found->info.is_dir());
  if (is_another) batch.push_back({Kind::Remove, pending.path});
  batch.push_back({Kind::Upsert, pending.path, entry_meta(found->info)});
  if (is_another && found->contents) {
    push_tree(batch, pending.path, std::move(*found->contents), stop);
  }
  if (pending.relist && found->info.is_dir()) batch.push_back({Kind::Relist, pending.path});
}

// The short name of a file that left belonged to that file, and NTFS hands out the lowest free one
// again: looked up now, it may lead to another file, which took it since.
bool names_what_left(const platform::Notification& notification) {
  const bool left = notification.action == Removed || notification.action == RenamedFrom;
  return left && platform::may_be_short_name(platform::file_name(notification.path));
}

}  // namespace

void PendingSet::fold(platform::Notifications notifications) {
  overflow_ |= notifications.lost;
  for (platform::Notification& received : notifications.received) fold(std::move(received));
}

void PendingSet::fold(platform::Notification notification) {
  auto& [action, path] = notification;
  if (names_what_left(notification)) {
    std::string folder(platform::parent_path(path));
    std::optional<std::string> holder = resolve_short_names(folder);
    pending_at(holder ? std::move(*holder) : std::move(folder)).relist = true;
    return;
  }
  if (std::optional<std::string> holder = resolve_short_names(path)) {
    pending_at(std::move(*holder)).relist = true;
    return;
  }
  const bool is_new = !positions_.contains(path);
  PendingPath& pending = pending_at(std::move(path));
  if (action == Removed || action == RenamedFrom) pending.vanished = true;
  if (action == Added || action == RenamedTo) {
    pending.appeared = true;
    if (!is_new) pending.turn = turns_++;
  }
}

PendingPath& PendingSet::pending_at(std::string path) {
  const auto [position, is_new] = positions_.try_emplace(path, paths_.size());
  if (!is_new) return paths_[position->second];
  return paths_.emplace_back(std::move(path), false, false, turns_++);
}

std::vector<FsChange> PendingSet::take_batch(const StopFlag& stop) {
  std::vector<FsChange> batch;
  batch.reserve(paths_.size() + 1);
  if (std::exchange(overflow_, false)) batch.push_back({Kind::Overflow});
  positions_.clear();
  std::ranges::sort(paths_, {}, &PendingPath::turn);
  for (const PendingPath& pending : std::exchange(paths_, {})) {
    if (stop.requested()) break;
    push_changes(batch, pending, stop);
  }
  return batch;
}

}  // namespace ruze::fs::watch
