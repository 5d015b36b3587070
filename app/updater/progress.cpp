#include "app/updater/progress.h"

#include <algorithm>
#include <memory>

#include "ruze-platform/thread.h"

namespace ruze::app::updater {

void for_each_percent(ProgressChannel& progress, const std::function<void(uint8_t)>& report) {
  std::optional<uint8_t> last;
  while (const std::optional<int16_t> value = progress.receive()) {
    const auto percent = static_cast<uint8_t>(std::clamp<int>(*value, 0, 100));
    if (percent != last) report(percent);
    last = percent;
  }
}

Result<> download_with_listener(const UpdateClient& client, const Release& release,
                                const std::function<void(ProgressChannel&)>& listen) {
  ProgressChannel progress;
  const auto listener = platform::Thread::spawn("", [&] { listen(progress); });
  if (!listener) return fail(listener.error().context("task failed"));
  // Closed before the listener is joined, even when the download panics.
  const std::unique_ptr<ProgressChannel, void (*)(ProgressChannel*)> sender(
      &progress, [](ProgressChannel* channel) { channel->close(); });
  return client.download(release, *sender);
}

}  // namespace ruze::app::updater
