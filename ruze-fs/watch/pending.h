// The notifications of one span, folded by path, and the batch that they become. A notification
// only says where to look: what counts is what is found there. One thread at a time.
//
// Paths that differ in letter case alone stay apart, since they may be two files. Where they are
// one, each spelling is examined, the one that appeared last at the end, so its spelling stands.
//
// Windows may name a file that has a short 8.3 name by either name. A short name is looked up and
// replaced by the long one; where that fails, as when the file is gone, the folder that held it is
// listed again. Examining the short name would index the file a second time, under that name. The
// short name of a file that was removed or renamed is never looked up: another file may hold it by
// now. Its folder is listed again instead.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "ruze-base/stop_flag.h"
#include "ruze-fs/watch/change.h"
#include "ruze-platform/change_watch.h"

namespace ruze::fs::watch {

struct PendingPath {
  std::string path;
  bool appeared = false;  // something was created or moved here
  bool vanished = false;  // something was deleted or moved away from here
  uint64_t turn = 0;      // of its first notification, or of its latest appearance
  bool relist = false;    // a change below it was reported under a short name that leads nowhere
};

class PendingSet {
 public:
  void fold(platform::Notifications notifications);
  bool empty() const { return paths_.empty() && !overflow_; }

  // Examines the paths and empties the set. The batch is cut short when `stop` is set.
  std::vector<FsChange> take_batch(const StopFlag& stop);

 private:
  void fold(platform::Notification notification);
  PendingPath& pending_at(std::string path);

  std::vector<PendingPath> paths_;                     // in the order of their first notification
  std::unordered_map<std::string, size_t> positions_;  // by the path
  uint64_t turns_ = 0;
  bool overflow_ = false;
};

}  // namespace ruze::fs::watch
