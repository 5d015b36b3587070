#include "app/indexing/content_handoff.h"

#include "app/indexing/log.h"
#include "app/lookup.h"

namespace ruze::app {
namespace {

using content::ContentCandidate;
using content::index::ContentIndex;

std::shared_ptr<ContentRuntime> running_indexer(const AppState& state) {
  return *state.content_indexer.lock();
}

// Gives the database that it ran on, or null when none ran.
std::shared_ptr<ContentIndex> end_running_indexer(AppState& state) {
  const auto runtime = std::exchange(*state.content_indexer.lock(), nullptr);
  if (!runtime) return nullptr;
  runtime->indexer->shutdown();
  return runtime->database;
}

// Opens the database unless one is given.
Result<> run_indexer(AppState& state, std::shared_ptr<ContentIndex> database,
                     uint64_t max_file_mb) {
  if (!database) database = TRY(content::index::open(state.data_dir));
  auto runtime = std::make_shared<ContentRuntime>(
      database, content::indexer::start(database, max_file_mb), max_file_mb);
  *state.content_indexer.lock() = std::move(runtime);
  state.content_sync_requested = true;
  INDEXER_LOG.info("content indexer started");
  return {};
}

void collect_documents(const core::Index& index, core::EntryId root, const ContentConfig& config,
                       std::vector<ContentCandidate>& documents) {
  for (std::vector<core::EntryId> folders = {root}; !folders.empty();) {
    const core::EntryId folder = folders.back();
    folders.pop_back();
    for (const core::EntryId id : index.children(folder)) {
      const core::Entry& entry = index.entry(id);
      if (entry.is_dir()) {
        folders.push_back(id);
      } else if (config.content_extension_allowed(index.name(id))) {
        documents.push_back({index.entry_path(id), entry.modified, entry.size});
      }
    }
  }
}

}  // namespace

void start_content_indexer(AppState& state) {
  const std::lock_guard control(state.content_control_lock);
  if (state.shutting_down.requested()) return;
  const Settings settings = *state.settings.read();
  const ContentSettings& wanted = settings.content;
  *state.content_config.lock() = std::make_shared<ContentConfig>(ContentConfig::from(settings));

  const auto running = running_indexer(state);
  if (wanted.enabled && running && running->max_file_mb == wanted.max_file_mb) {
    state.content_sync_requested = true;
    return;
  }
  auto database = end_running_indexer(state);
  if (wanted.enabled) {
    const Result<> started = run_indexer(state, std::move(database), wanted.max_file_mb);
    if (!started) INDEXER_LOG.error("cannot open content index: {}", started.error());
  } else if (running) {
    INDEXER_LOG.info("content indexer stopped");
  }
  // The ticker reports only on an indexer that runs.
  if (running) state.emit_status(Emit::Forced);
}

void stop_content_indexer(AppState& state) {
  const std::lock_guard control(state.content_control_lock);
  end_running_indexer(state);
}

bool content_candidates(AppState& state) {
  const auto runtime = running_indexer(state);
  if (!runtime) return false;
  // Roots and extensions come from one record, or a sync could delete what the newer one wants.
  const Settings settings = *state.settings.read();
  const ContentConfig config = ContentConfig::from(settings);

  std::vector<ContentCandidate> documents;
  std::vector<std::string> found_roots;
  const auto index = state.index.read();
  for (const std::string& root : content_roots(settings)) {
    const auto id = lookup_path_lenient(*index, root);
    if (!id || !index->entry(*id).is_dir()) continue;
    found_roots.push_back(root);
    collect_documents(*index, *id, config, documents);
  }
  if (found_roots.empty()) return false;
  INDEXER_LOG.info("content sync: {} files under {} root(s)", documents.size(), found_roots.size());
  // Sent before the index can change: arriving after a newer document, it would have that deleted.
  runtime->indexer->send(content::Candidates{std::move(documents), std::move(found_roots)});
  return true;
}

void queue_content_changes(AppState& state, ContentChanges changes) {
  if (changes.folders_changed) state.content_sync_requested = true;
  const auto runtime = running_indexer(state);
  if (!runtime) return;
  content::indexer::ContentIndexer& indexer = *runtime->indexer;
  if (!changes.removed.empty()) indexer.send(content::Removed{std::move(changes.removed)});
  if (!changes.changed.empty()) indexer.send(content::Candidates{std::move(changes.changed)});
}

}  // namespace ruze::app
