// inotify watches single folders, so every folder of the tree gets a watch of its own: the root at
// the first request, and each folder below it as the walk that follows reaches it, just before the
// walk lists it. A change made before then is seen by that listing, one made after it is reported.
//
// Events are read some time after they happened, and a path may by then name another folder. That
// is harmless because of one rule: a folder that leaves loses the watches of its whole tree, and a
// folder that arrives gets them anew before its arrival is reported. Whatever happened in between
// is found by the listing that an arrival asks of the receiver.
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

namespace ruze::platform {
namespace {

constexpr log::Target LOG{"ruze_fs::watch::os"};

constexpr uint32_t ARRIVED = IN_CREATE | IN_MOVED_TO;
constexpr uint32_t LEFT = IN_DELETE | IN_MOVED_FROM;
constexpr uint32_t WATCHED =
    ARRIVED | LEFT | IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

FileAction action_of(uint32_t mask) {
  if (mask & IN_CREATE) return FileAction::Added;
  if (mask & IN_DELETE) return FileAction::Removed;
  if (mask & IN_MOVED_FROM) return FileAction::RenamedFrom;
  if (mask & IN_MOVED_TO) return FileAction::RenamedTo;
  return FileAction::Modified;
}

// The inotify instance of one tree: what any thread may do with it. Paths are native and relative
// to the root; the root's is empty.
class TreeInotify {
 public:
  TreeInotify(Descriptor inotify, std::string root)
      : inotify_(std::move(inotify)), root_(std::move(root)) {}

  int descriptor() const { return inotify_.get(); }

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

  // The watch of the one folder: a new one, or the one that it has already.
  Result<int> add_watch(const std::string& folder) {
    const int watch = inotify_add_watch(inotify_.get(), native_of(folder).c_str(),
                                        WATCHED | (folder.empty() ? 0 : IN_DONT_FOLLOW));
    if (watch < 0) return fail(refusal());
    return watch;
  }

  void remove_watch(int watch) const { inotify_rm_watch(inotify_.get(), watch); }

 private:
  Error refusal() {
    if (errno != ENOSPC) return last_os_error();
    if (!warned_.exchange(true)) {
      LOG.warn("out of inotify watches: changes in some folders of {} will be missed", root_);
    }
    return os_error(os_code::NotEnoughMemory);
  }

  Descriptor inotify_;
  const std::string root_;
  std::atomic<bool> warned_ = false;
};

// A watch that a walk added, before the thread that reads the events has taken note of it.
struct CoveredFolder {
  int watch;
  std::string path;
  uint64_t reshapes;  // of the tree, when the watch was asked for
};

// Which folder each watch is on, as the thread that reads the events knows it.
class WatchedFolders {
 public:
  explicit WatchedFolders(TreeInotify& inotify) : inotify_(inotify) {}

  const std::string* path_of(int watch) const {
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
  using Watches = std::map<std::string, int>;

  // A folder that was moved keeps its watch, and its path may still have another folder's.
  void remember(int watch, const std::string& folder) {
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
  std::unordered_map<int, std::string> paths_;
  std::atomic<uint64_t> reshapes_ = 0;
};

class InotifyWatch : public ChangeWatch {
 public:
  InotifyWatch(Descriptor inotify, std::string root)
      : inotify_(std::move(inotify), std::move(root)) {}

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
    const Result<int> watch = inotify_.add_watch(*path);
    if (watch) covered_.lock()->push_back({*watch, std::move(*path), reshapes});
  }

  Result<Notifications> wait(std::chrono::milliseconds timeout) override {
    Notifications answer;
    pollfd wanted{.fd = inotify_.descriptor(), .events = POLLIN};
    const bool ready = poll(&wanted, 1, static_cast<int>(timeout.count())) > 0;
    const ssize_t size = ready ? read(inotify_.descriptor(), buffer_.data(), buffer_.size()) : 0;
    // After the read: an event of a covered folder that it missed came before the folder's
    // listing, and one that it holds is translated with the folder's path.
    const std::vector<CoveredFolder> covered = std::exchange(*covered_.lock(), {});
    for (const CoveredFolder& folder : covered) folders_.adopt(folder);
    for (ssize_t offset = 0; offset < size;) {
      const auto& event = *reinterpret_cast<const inotify_event*>(buffer_.data() + offset);
      TRY(translate(event, answer));
      offset += sizeof event + event.len;
    }
    return answer;
  }

 private:
  Result<> translate(const inotify_event& event, Notifications& answer) {
    if (event.mask & IN_Q_OVERFLOW) {
      answer.lost = true;
      // Watches are kept where they can be: each one given up would queue another event.
      return folders_.add_tree("", stop_);
    }
    const std::string* watched = folders_.path_of(event.wd);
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
  std::string native = TRY(native_path(folder));
  TRY(FolderReader::open(native));
  Descriptor inotify(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (!inotify) return fail(last_os_error());
  return std::make_unique<InotifyWatch>(std::move(inotify), std::move(native));
}

}  // namespace ruze::platform
