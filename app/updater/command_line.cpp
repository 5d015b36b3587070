#include "app/updater/command_line.h"

#include "app/updater/progress.h"
#include "app/updater/updater.h"
#include "ruze-base/panic.h"
#include "ruze-platform/process.h"

namespace ruze::app::updater {
namespace {

constexpr int PRINTED_PERCENT_STEP = 25;

template <class... Args>
void print_line(fmt::format_string<Args...> format, Args&&... args) {
  platform::write_standard_output(fmt::format(format, std::forward<Args>(args)...) + '\n');
}

void print_update_progress(ProgressChannel& progress) {
  for_each_percent(progress, [](uint8_t percent) {
    if (percent % PRINTED_PERCENT_STEP == 0) print_line("download {}%", percent);
  });
}

Result<> check_and_apply() {
  Updater& updater = Updater::instance();
  const UpdateClient client = TRY(updater.update_manager(DOWNLOAD_TIMEOUT));
  const std::optional<Release> found = TRY(client.check_for_updates());
  if (!found) {
    print_line("up to date");
    return {};
  }
  print_line("available: {}", found->version.text());
  *updater.pending_update.lock() = found;

  const Release release = TRY(updater.resolve_update(client));
  TRY(download_with_listener(client, release, print_update_progress));
  TRY(client.apply_after_exit(release, Restart::No));
  print_line("applying {} after exit", release.version.text());
  return {};
}

}  // namespace

int run_cli() {
  print_line("KRV Duvoro {} - feed {}", version(), feed_url());
  const auto ended = catch_panic("update", check_and_apply);
  const Result<> outcome = ended ? *ended : fail(ended.error());
  if (!outcome) print_line("error: {}", outcome.error());
  return outcome ? 0 : 1;
}

}  // namespace ruze::app::updater
