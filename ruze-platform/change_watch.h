// Notifications of the changes anywhere below one folder. Errors are the system's own, with no text
// added. A watch belongs to the thread that opened it, but for `cover`.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-base/result.h"
#include "ruze-base/stop_flag.h"
#include "ruze-platform/directory.h"

namespace ruze::platform {

// Windows' FILE_ACTION_* codes.
enum class FileAction : uint32_t { Added = 1, Removed, Modified, RenamedFrom, RenamedTo };

struct Notification {
  FileAction action;
  std::string path;  // relative to the watched folder
};

struct Notifications {
  std::vector<Notification> received;
  bool lost = false;  // more happened than the system could hold
};

class ChangeWatch {
 public:
  virtual ~ChangeWatch() = default;

  // Asks for notifications, unless a request is still open. Every change made after the first call
  // has returned is reported, where the system watches whole trees. Where it watches folders one by
  // one, that holds for the folder itself and for each folder below it from the moment it is
  // covered, arrives in a folder that is watched, or is found after notifications were lost; those
  // last two watch whole trees, which `stop` cuts short.
  virtual Result<> request(const StopFlag& stop) = 0;

  // Watches `folder`, below the watched one, for the changes in it from now on; a walk calls this
  // just before it lists the folder. Any thread, also while another waits. Does nothing where the
  // system watches whole trees.
  virtual void cover(const Folder& folder) = 0;

  // The answer to the request, or an empty one when the time is up. After an error, as when the
  // folder is gone, the watch is of no further use.
  virtual Result<Notifications> wait(std::chrono::milliseconds timeout) = 0;
};

Result<std::unique_ptr<ChangeWatch>> open_change_watch(std::string_view folder);

// `open_change_watch`, or a test's replacement.
using WatchOpener = std::function<Result<std::unique_ptr<ChangeWatch>>(std::string_view)>;

}  // namespace ruze::platform
