#include "app/indexing/index_file.h"

#include "app/indexing/log.h"
#include "app/paths.h"
#include "ruze-core/persist/persist.h"
#include "ruze-platform/file.h"
#include "ruze-platform/path.h"

namespace ruze::app {
namespace {

std::string index_path(const AppState& state) {
  return platform::join_path(state.data_dir, "index.bin");
}

}  // namespace

void load_saved_index(AppState& state) {
  const std::string path = index_path(state);
  if (!platform::exists(path)) return;
  const platform::Instant start = state.clock.now();
  Result<core::Index> loaded = core::persist::load_index(path);
  if (!loaded) {
    INDEXER_LOG.warn("index file unreadable ({}); starting with an empty index", loaded.error());
    (void)platform::rename(path, path + ".bad");
    return;
  }
  INDEXER_LOG.info("loaded index: {} entries in {} ms", loaded->live_entries(),
                   milliseconds_since(start, state.clock));
  *state.saved_generation.lock() = loaded->generation();
  *IndexChange(state) = std::move(*loaded);
}

Result<bool> save_index_now(AppState& state) {
  const auto saved_generation = state.saved_generation.lock();
  if (!state.loaded) return false;
  const platform::Instant start = state.clock.now();
  const auto index = state.index.read();
  if (index->generation() == *saved_generation) return false;
  paths::ensure_dir(state.data_dir);
  TRY(core::persist::save_index(*index, index_path(state)));
  *saved_generation = index->generation();
  INDEXER_LOG.info("index saved in {} ms", milliseconds_since(start, state.clock));
  return true;
}

}  // namespace ruze::app
