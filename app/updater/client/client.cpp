#include "app/updater/client/client.h"

#include "app/updater/client/staging.h"
#include "ruze-platform/file.h"

namespace ruze::app::updater {
namespace {
constexpr uint64_t MAX_FEED_SIZE = 4 << 20;
}

Result<std::optional<Release>> UpdateClient::check_for_updates() const {
  const Manifest& installed = installation_.manifest;
  const std::string feed = TRY(source_.fetch(FEED_FILE, MAX_FEED_SIZE));
  std::optional<Release> newest;
  for (Release& release :
       TRY(with_context(parse_feed(feed, installed.system), "the feed is malformed"))) {
    if (release.version > (newest ? newest->version : installed.version)) {
      newest = std::move(release);
    }
  }
  return newest;
}

Result<> UpdateClient::download(const Release& release, ProgressChannel& progress) const {
  uint64_t next_percent = 0;
  const auto reach = [&](uint64_t percent) {
    while (next_percent <= percent) progress.send(static_cast<int16_t>(next_percent++));
  };
  reach(0);
  const std::string bytes = TRY(source_.fetch(release.file, release.size, [&](uint64_t received) {
    if (received < release.size) reach(received * 100 / release.size);
  }));
  const Package package =
      TRY(with_context(open_package(bytes, release, installation_.manifest, release_key_),
                       "package {} is refused", release.file));
  const platform::FileLock lock = TRY(installation_.lock());
  TRY(with_context(stage(installation_, package), "cannot unpack {}", release.file));
  reach(100);
  return {};
}

Result<> UpdateClient::apply_after_exit(const Release& release, Restart restart) const {
  const Result<> started = start_updater(installation_, restart);
  if (!started) {
    if (const auto lock = installation_.lock()) (void)unstage(installation_);
  }
  return with_context(started, "release {} does not start", release.version.text());
}

std::optional<std::string> UpdateClient::last_error() const {
  Result<std::string> text = platform::read_file(installation_.last_error());
  if (!text) return std::nullopt;
  return std::move(*text);
}

}  // namespace ruze::app::updater
