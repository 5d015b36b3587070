#include "app/state/startup.h"

#include <cstdio>
#include <cstdlib>

#include "app/logger.h"
#include "app/paths.h"
#include "app/time_zone.h"
#include "app/version.h"
#include "ruze-base/strings.h"
#include "ruze-platform/memory.h"

namespace ruze::app {
namespace {
constexpr log::Target LOG{"krv_duvoro"};
}

std::shared_ptr<AppState> create_app_state(bool elevated) {
  platform::give_large_blocks_back();
  const paths::Folders folders = paths::find_folders();
  paths::ensure_dir(folders.data);
  paths::ensure_dir(folders.settings);
  const auto moved = paths::migrate_data_files(folders.old_data, folders.data);

  const int32_t utc_offset = platform::local_time_offset_minutes();
  // Once more: the folder may have gone since, and the log opens its file there.
  paths::ensure_dir(folders.data);
  Logger::init(folders.data, utc_offset);
  LOG.info("KRV Duvoro {} starting (UTC offset {} min)", version(), utc_offset);
  if (!moved.empty()) LOG.info("moved {} into {}", join(moved, ", "), folders.data);
  refresh_utc_offset();

  auto state = std::make_shared<AppState>(folders.data, folders.settings, elevated);
  LOG.info("elevated: {}", elevated);
  return state;
}

void exit_process(int exit_code) {
  log::flush();
  std::fflush(stdout);
  std::_Exit(exit_code);
}

}  // namespace ruze::app
