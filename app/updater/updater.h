// Looking for updates, and what the three ways to update share: the background checker, the page's
// commands and the command line. The work itself is done by client/. Any thread; the calls block.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/updater/client/client.h"
#include "app/updater/release_key.h"
#include "app/updater/update_info.h"
#include "ruze-base/guarded.h"

namespace ruze::app::updater {

inline constexpr std::chrono::seconds CHECK_TIMEOUT(30);
inline constexpr std::chrono::minutes DOWNLOAD_TIMEOUT(30);

// The error of a copy that did not come from a package. The page compares against it too.
inline constexpr std::string_view NOT_INSTALLED = "not installed";

// A web address or a folder: KRVDUVORO_FEED, or else the product's own feed.
std::string feed_url();

class Updater {
 public:
  // The one of this process. Only tests make others.
  static Updater& instance();

  // Takes only releases signed by the holder of `release_key`.
  explicit Updater(Result<std::string> executable,
                   std::string_view release_key = built_in_release_key())
      : executable_(std::move(executable)), release_key_(release_key) {}

  // A client for the feed that `feed_url` names now.
  Result<UpdateClient> update_manager(std::chrono::milliseconds timeout) const;

  // Takes `check_lock`. A failure is reported in `error`.
  UpdateInfo check();

  // The release to download: what a second check finds or, if that fails, `pending_update`, unless
  // that is no longer newer than the installed copy, when it is dropped.
  Result<Release> resolve_update(const UpdateClient& client);

  // Held throughout a check or an installation, and taken before the lock of `pending_update`.
  std::mutex check_lock;
  // What the last successful check found.
  Guarded<std::optional<Release>> pending_update;
  // Admits one installation at a time, and holds back the background checker meanwhile.
  std::atomic<bool> update_in_progress = false;

 private:
  const Result<std::string> executable_;
  const std::string release_key_;
};

}  // namespace ruze::app::updater
