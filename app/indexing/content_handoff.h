// Running the content indexer, and offering it the documents that the file index knows. Any thread
// that holds no lock of the state.
#pragma once

#include <string>
#include <vector>

#include "app/state/state.h"

namespace ruze::app {

// Starts, keeps, restarts or stops the content indexer, as the settings call for.
void start_content_indexer(AppState& state);
// Waits for its threads.
void stop_content_indexer(AppState& state);

// The full sync: offers every document under the content roots. False when nothing was sent,
// because no indexer runs or none of the roots is in the index.
bool content_candidates(AppState& state);

// What a batch of file changes means for the content index.
struct ContentChanges {
  std::vector<content::ContentCandidate> changed;
  std::vector<std::string> removed;
  bool folders_changed = false;  // calls for a full sync
};

void queue_content_changes(AppState& state, ContentChanges changes);

}  // namespace ruze::app
