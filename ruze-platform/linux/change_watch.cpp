// inotify watches single folders, so every folder of the tree gets a watch of its own.
//
// Events are read some time after they happened, and a path may by then name another folder. That
// is harmless because of one rule: a folder that leaves loses the watches of its whole tree, and a
// folder that arrives gets them anew before its arrival is reported. Whatever happened in between
// is found by the listing that an arrival asks of the receiver.
#include "ruze-platform/change_watch.h"

#include <poll.h>
#include <sys/inotify.h>

#include <array>
#include <cerrno>
#include <map>
#include <unordered_map>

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

FileAction action_of(uint32_t mask) {
  if (mask & IN_CREATE) return FileAction::Added;
  if (mask & IN_DELETE) return FileAction::Removed;
  if (mask & IN_MOVED_FROM) return FileAction::RenamedFrom;
  if (mask & IN_MOVED_TO) return FileAction::RenamedTo;
  return FileAction::Modified;
}

// The watches on the folders of one tree. Paths are native and relative; the root's is empty.
class WatchedFolders {
 public:
  WatchedFolders(Descriptor inotify, std::string root)
      : inotify_(std::move(inotify)), root_(std::move(root)) {}

  int descriptor() const { return inotify_.get(); }
  bool empty() const { return paths_.empty(); }

  const std::string* path_of(int watch) const {
    const auto found = paths_.find(watch);
    return found == paths_.end() ? nullptr : &found->second;
  }

  // Fails only when `top` itself cannot be watched.
  Result<> add_tree(const std::string& top, const StopFlag& stop) {
    std::vector<std::string> folders;
    TRY(add(top, folders));
    while (!folders.empty() && !stop.requested()) {
      const std::string folder = std::move(folders.back());
      folders.pop_back();
      (void)add(folder, folders);
    }
    return {};
  }

  void remove_tree(const std::string& top) {
    if (const auto found = watches_.find(top); found != watches_.end()) remove(found);
    const std::string prefix = join_native(top, "");
    auto below = watches_.lower_bound(prefix);
    while (below != watches_.end() && below->first.starts_with(prefix)) remove(below++);
  }

 private:
  using Watches = std::map<std::string, int>;

  // Watches before it lists, so that no subfolder can slip through between the two.
  Result<> add(const std::string& folder, std::vector<std::string>& subfolders) {
    const std::string native = folder.empty() ? root_ : join_native(root_, folder);
    const int watch = inotify_add_watch(inotify_.get(), native.c_str(),
                                        WATCHED | (folder.empty() ? 0 : IN_DONT_FOLLOW));
    if (watch < 0) return fail(refusal());
    remember(watch, folder);
    Result<FolderReader> reader = FolderReader::open(native);
    while (const dirent* entry = reader ? reader->next() : nullptr) {
      if (reader->is_subfolder(*entry)) subfolders.push_back(join_native(folder, entry->d_name));
    }
    return {};
  }

  Error refusal() {
    if (errno != ENOSPC) return last_os_error();
    if (!std::exchange(warned_, true)) {
      LOG.warn("out of inotify watches: changes in some folders of {} will be missed", root_);
    }
    return os_error(os_code::NotEnoughMemory);
  }

  // A folder that was moved keeps its watch, and its path may still have another folder's.
  void remember(int watch, const std::string& folder) {
    if (const std::string* former = path_of(watch)) watches_.erase(*former);
    if (const auto other = watches_.find(folder); other != watches_.end()) remove(other);
    paths_[watch] = folder;
    watches_[folder] = watch;
  }

  void remove(Watches::iterator watch) {
    inotify_rm_watch(inotify_.get(), watch->second);
    paths_.erase(watch->second);
    watches_.erase(watch);
  }

  Descriptor inotify_;
  std::string root_;
  Watches watches_;
  std::unordered_map<int, std::string> paths_;
  bool warned_ = false;
};

class InotifyWatch : public ChangeWatch {
 public:
  explicit InotifyWatch(WatchedFolders folders) : folders_(std::move(folders)) {}

  Result<> request(const StopFlag& stop) override {
    stop_ = stop;
    return folders_.empty() ? folders_.add_tree("", stop_) : Result<>();
  }

  Result<Notifications> wait(std::chrono::milliseconds timeout) override {
    Notifications answer;
    pollfd wanted{.fd = folders_.descriptor(), .events = POLLIN};
    if (poll(&wanted, 1, static_cast<int>(timeout.count())) <= 0) return answer;
    const ssize_t size = read(folders_.descriptor(), buffer_.data(), buffer_.size());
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

  WatchedFolders folders_;
  StopFlag stop_;
  alignas(inotify_event) std::array<char, 65536> buffer_{};
};

}  // namespace

Result<std::unique_ptr<ChangeWatch>> open_change_watch(std::string_view folder) {
  if (volume_released(drive_letter_of(folder))) return fail(os_error(os_code::DeviceRemoved));
  std::string native = TRY(native_path(folder));
  TRY(FolderReader::open(native));
  Descriptor inotify(inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (!inotify) return fail(last_os_error());
  return hold_watch(
      folder, std::make_unique<InotifyWatch>(WatchedFolders(std::move(inotify), std::move(native))),
      nullptr);
}

}  // namespace ruze::platform
