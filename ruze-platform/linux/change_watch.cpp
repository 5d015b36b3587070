// inotify watches single folders, so every folder of the tree gets a watch of its own: the root at
// the first request, and each folder below it as the walk that follows reaches it, just before the
// walk lists it. A change made before then is seen by that listing, one made after it is reported.
//
// Events are read some time after they happened, and a path may by then name another folder. That
// is harmless because of one rule: a folder that leaves loses the watches of its whole tree, and a
// folder that arrives gets them anew before its arrival is reported. Whatever happened in between
// is found by the listing that an arrival asks of the receiver.
//
// An inotify instance adds its watches one at a time, so the watches are spread over a few, by
// path. Their events come in no common order, which the rule allows: the events about the entries
// of one folder all come from that folder's watch, and a folder that arrives gets a watch in the
// instance of its new path, whatever the one of its old path still reports before its departure
// is read. Such a report names a path that is gone, which only costs a look.
#include "ruze-platform/change_watch.h"

#include <poll.h>
#include <sys/inotify.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <map>
#include <optional>
#include <unordered_map>

#include "ruze-base/guarded.h"
#include "ruze-base/log.h"
#include "ruze-platform/linux/descriptor.h"
#include "ruze-platform/linux/drive_map.h"
#include "ruze-platform/linux/folder_reader.h"
#include "ruze-platform/path.h"
#include "ruze-platform/volume_hold.h"

namespace ruze::platform {
namespace {

constexpr log::Target LOG{"ruze_fs::watch::os"};

constexpr uint32_t ARRIVED = IN_CREATE | IN_MOVED_TO;
constexpr uint32_t LEFT = IN_DELETE | IN_MOVED_FROM;
constexpr uint32_t WATCHED =
    ARRIVED | LEFT | IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// Enough for the threads of a walk to add their watches side by side, and few against the limit
// of instances that all programs of a user share.
constexpr size_t MOST_INSTANCES = 4;

// Which instance, and the watch within it.
using WatchKey = uint64_t;

FileAction action_of(uint32_t mask) {
  if (mask & IN_CREATE) return FileAction::Added;
  if (mask & IN_DELETE) return FileAction::Removed;
  if (mask & IN_MOVED_FROM) return FileAction::RenamedFrom;
  if (mask & IN_MOVED_TO) return FileAction::RenamedTo;
  return FileAction::Modified;
}

// The inotify instances of one tree: what any thread may do with them. Paths are native and
// relative to the root; the root's is empty.
class TreeInotify {
 public:
  TreeInotify(std::vector<Descriptor> instances, std::string root)
      : instances_(std::move(instances)), root_(std::move(root)) {}

  size_t instance_count() const { return instances_.size(); }
  int descriptor(size_t instance) const { return instances_[instance].get(); }
  static WatchKey key(size_t instance, int watch) {
    return (uint64_t{instance} << 32) | static_cast<uint32_t>(watch);
  }

  // The relative path of a native one at or below the root; none for any other.
  std::optional<std::string> relative_path(const std::string& native) const {
    if (native == root_) return "";
    const std::string prefix = join_native(root_, "");
    if (!native.starts_with(prefix) || native.size() == prefix.size()) return std::nullopt;
    return native.substr(prefix.size());
  }

  std::string native_of(const std::string& folder) const {
    return folder.empty() ? root_ : join_native(root_, folder);
  }

  // The watch of the one folder in the instance of its path: a new one, or the one that it has
  // there already.
  Result<WatchKey> add_watch(const std::string& folder) {
    const size_t instance = std::hash<std::string>()(folder) % instances_.size();
    const int watch = inotify_add_watch(descriptor(instance), native_of(folder).c_str(),
                                        WATCHED | (folder.empty() ? 0 : IN_DONT_FOLLOW));
    if (watch < 0) return fail(refusal());
    return key(instance, watch);
  }

  void remove_watch(WatchKey watch) const {
    inotify_rm_watch(descriptor(watch >> 32), static_cast<int>(watch & UINT32_MAX));
  }

 private:
  Error refusal() {
    if (errno != ENOSPC) return last_os_error();
    if (!warned_.exchange(true)) {
      LOG.warn("out of inotify watches: changes in some folders of {} will be missed", root_);
    }
    return os_error(os_code::NotEnoughMemory);
  }

  std::vector<Descriptor> instances_;
  const std::string root_;
  std::atomic<bool> warned_ = false;
};

// A watch that a walk added, before the thread that reads the events has taken note of it.
struct CoveredFolder {
  WatchKey watch;
  std::string path;
  uint64_t reshapes;  // of the tree, when the watch was asked for
};

// Which folder each watch is on, as the thread that reads the events knows it.
class WatchedFolders {
 public:
  explicit WatchedFolders(TreeInotify& inotify) : inotify_(inotify) {}

  const std::string* path_of(WatchKey watch) const {
    const auto found = paths_.find(watch);
    return found == paths_.end() ? nullptr : &found->second;
  }

  // How often folders have left or arrived. Any thread.
  uint64_t reshapes() const { return reshapes_; }

  // Watches before it lists, so that no subfolder can slip through between the two. Fails only
  // when `top` itself cannot be watched.
  Result<> add_tree(const std::string& top, const StopFlag& stop) {
    ++reshapes_;
    TRY(add(top));
    std::vector<std::string> folders{top};
    while (!folders.empty() && !stop.requested()) {
      const std::string folder = std::move(folders.back());
      folders.pop_back();
      if (folder != top && !add(folder)) continue;
      Result<FolderReader> reader = FolderReader::open(inotify_.native_of(folder));
      while (const dirent* entry = reader ? reader->next() : nullptr) {
        if (reader->is_subfolder(*entry)) folders.push_back(join_native(folder, entry->d_name));
      }
    }
    return {};
  }

  // The one folder; what lies below it is left to whoever lists it.
  Result<> add(const std::string& folder) {
    remember(TRY(inotify_.add_watch(folder)), folder);
    return {};
  }

  // When folders have left or arrived since it was added, the watch may be on another path by now,
  // and the path is asked for again. A watch left on a folder that went out of the tree reports
  // nothing, since no path is known for it.
  void adopt(const CoveredFolder& covered) {
    if (covered.reshapes == reshapes_) return remember(covered.watch, covered.path);
    (void)add(covered.path);
  }

  void remove_tree(const std::string& top) {
    ++reshapes_;
    if (const auto found = watches_.find(top); found != watches_.end()) remove(found);
    const std::string prefix = join_native(top, "");
    auto below = watches_.lower_bound(prefix);
    while (below != watches_.end() && below->first.starts_with(prefix)) remove(below++);
  }

 private:
  using Watches = std::map<std::string, WatchKey>;

  // A folder that was moved keeps its watch, and its path may still have another folder's.
  void remember(WatchKey watch, const std::string& folder) {
    if (const std::string* former = path_of(watch)) watches_.erase(*former);
    if (const auto other = watches_.find(folder); other != watches_.end()) remove(other);
    paths_[watch] = folder;
    watches_[folder] = watch;
  }

  void remove(Watches::iterator watch) {
    inotify_.remove_watch(watch->second);
    paths_.erase(watch->second);
    watches_.erase(watch);
  }

  TreeInotify& inotify_;
  Watches watches_;
  std::unordered_map<WatchKey, std::string> paths_;
  std::atomic<uint64_t> reshapes_ = 0;
};

class InotifyWatch : public ChangeWatch {
 public:
  InotifyWatch(std::vector<Descriptor> instances, std::string root)
      : inotify_(std::move(instances), std::move(root)) {}

  Result<> request(const StopFlag& stop) override {
    if (requested_) return {};
    stop_ = stop;
    TRY(folders_.add(""));
    requested_ = true;
    return {};
  }

  // Takes no lock while the system adds the watch, so that the walk's threads wait for each other
  // only in the system. A folder that is gone has nothing left to report, and one beyond the limit
  // has been warned of.
  void cover(const Folder& folder) override {
    std::optional<std::string> path = inotify_.relative_path(folder.native());
    if (!path || path->empty()) return;
    const uint64_t reshapes = folders_.reshapes();
    const Result<WatchKey> watch = inotify_.add_watch(*path);
    if (watch) covered_.lock()->push_back({*watch, std::move(*path), reshapes});
  }

  Result<Notifications> wait(std::chrono::milliseconds timeout) override {
    Notifications answer;
    std::array<pollfd, MOST_INSTANCES> wanted{};
    for (size_t instance = 0; instance < inotify_.instance_count(); ++instance) {
      wanted[instance] = {.fd = inotify_.descriptor(instance), .events = POLLIN};
    }
    if (poll(wanted.data(), inotify_.instance_count(), static_cast<int>(timeout.count())) <= 0) {
      adopt_covered();
      return answer;
    }
    for (size_t instance = 0; instance < inotify_.instance_count(); ++instance) {
      if (wanted[instance].revents == 0) continue;
      const ssize_t size = read(wanted[instance].fd, buffer_.data(), buffer_.size());
      // After the read: an event of a covered folder that it missed came before the folder's
      // listing, and one that it holds is translated with the folder's path.
      adopt_covered();
      for (ssize_t offset = 0; offset < size;) {
        const auto& event = *reinterpret_cast<const inotify_event*>(buffer_.data() + offset);
        TRY(translate(instance, event, answer));
        offset += sizeof event + event.len;
      }
    }
    return answer;
  }

 private:
  void adopt_covered() {
    const std::vector<CoveredFolder> covered = std::exchange(*covered_.lock(), {});
    for (const CoveredFolder& folder : covered) folders_.adopt(folder);
  }

  Result<> translate(size_t instance, const inotify_event& event, Notifications& answer) {
    if (event.mask & IN_Q_OVERFLOW) {
      answer.lost = true;
      // Watches are kept where they can be: each one given up would queue another event.
      return folders_.add_tree("", stop_);
    }
    const std::string* watched = folders_.path_of(TreeInotify::key(instance, event.wd));
    if (!watched) return {};
    const std::string folder = *watched;
    if (event.len == 0) {
      // About the folder itself: its parent tells the same, unless it is the root.
      const bool root_is_gone = folder.empty() && (event.mask & (IN_IGNORED | IN_MOVE_SELF));
      return root_is_gone ? fail(os_error(os_code::PathNotFound)) : Result<>();
    }
    const std::string path = join_native(folder, event.name);
    if (event.mask & IN_ISDIR) {
      if (event.mask & LEFT) folders_.remove_tree(path);
      if (event.mask & ARRIVED) (void)folders_.add_tree(path, stop_);
    }
    answer.received.push_back({action_of(event.mask), shown_path(path)});
    // Windows also reports the folder, whose last-write time has changed.
    if ((event.mask & (ARRIVED | LEFT)) && !folder.empty()) {
      answer.received.push_back({FileAction::Modified, shown_path(folder)});
    }
    return {};
  }

  TreeInotify inotify_;
  WatchedFolders folders_{inotify_};  // only on the thread that waits
  Guarded<std::vector<CoveredFolder>> covered_;
  bool requested_ = false;
  StopFlag stop_;
  alignas(inotify_event) std::array<char, 65536> buffer_{};
};

}  // namespace

Result<std::unique_ptr<ChangeWatch>> open_change_watch(std::string_view folder) {
  VolumeUse use = TRY(VolumeUse::enter(folder));
  std::string native = TRY(native_path(folder));
  TRY(FolderReader::open(native));
  std::vector<Descriptor> instances;
  for (size_t instance = 0; instance < MOST_INSTANCES; ++instance) {
    Descriptor inotify(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (!inotify && instances.empty()) return fail(last_os_error());
    // Fewer only make the first walk slower.
    if (!inotify) break;
    instances.push_back(std::move(inotify));
  }
  return hold_watch(folder, std::make_unique<InotifyWatch>(std::move(instances), std::move(native)),
                    nullptr, std::move(use));
}

}  // namespace ruze::platform
