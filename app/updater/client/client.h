// The update client: brings one installed copy up to the newest release of one feed. It keeps no
// state between its calls, which block. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/updater/client/installation.h"
#include "app/updater/client/source.h"
#include "app/updater/client/updater_process.h"
#include "ruze-base/channel.h"

namespace ruze::app::updater {

// Percentages of a download.
using ProgressChannel = Channel<int16_t>;

class UpdateClient {
 public:
  // Takes only releases signed by the holder of `release_key` (signature.h).
  UpdateClient(Source source, Installation installation, std::string release_key)
      : source_(std::move(source)),
        installation_(std::move(installation)),
        release_key_(std::move(release_key)) {}

  // What is installed now, as read when the client was made.
  const Manifest& installed() const { return installation_.manifest; }

  // The feed's newest release, if that is newer than the installed one.
  Result<std::optional<Release>> check_for_updates() const;

  // Fetches, verifies and stages the release, leaving the installed files as they are. Sends every
  // percentage once, and 100 only on success.
  Result<> download(const Release& release, ProgressChannel& progress) const;

  // Has the downloaded release installed as soon as this process has ended.
  Result<> apply_after_exit(const Release& release, Restart restart) const;

  // Why that failed the last time, if it did.
  std::optional<std::string> last_error() const;

 private:
  Source source_;
  Installation installation_;
  std::string release_key_;
};

}  // namespace ruze::app::updater
