// One worker's way to its root in the index and in the status. Once the worker has been told to
// stop, nothing it does through this has any effect, so it cannot disturb its successor. Copies
// stand for the same worker; any thread may use one.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/indexing/content_handoff.h"
#include "app/indexing/index_file.h"
#include "app/state/state.h"
#include "ruze-core/index/volume_builder.h"

namespace ruze::app {

struct VolumeJob {
  std::shared_ptr<AppState> state;
  std::string root;
  StopFlag stop;

  // False when the worker was stopped before the time was up.
  bool sleep(platform::Duration duration) const;

  // The index's write lock; nothing once the worker is stopped.
  std::optional<IndexChange> change_index() const;
  // Lets `apply` change the index under that lock, and hands its notes to the content index.
  void apply_changes(
      const std::function<ContentChanges(core::Index&, const ContentConfig&)>& apply) const;

  // These change the volume's status and tell the page.
  void report_scanning(core::VolumeKind kind) const;
  void report_progress(uint64_t scanned, double progress) const;
  // Also has the counts refreshed, and the new files offered to the content index.
  void report_committed() const;
  // With the reason why a walked root is not kept current, if it is not.
  void report_current(core::VolumeKind kind, VolumeState ready_or_watching,
                      std::optional<std::string> error = std::nullopt) const;
  void report_error(std::string message) const;
};

// How it ended when the worker's volume was let go, for its removal, a lock or a dismount.
enum class LetGo {
  No,       // the error was not of a volume let go
  Stayed,   // the volume stays: it may be read again
  Went,     // the volume went, and the worker was given time to be stopped, which it was not
  Stopped,  // the worker was stopped first
};

// Waits while the volume is let go, when `error` (of the worker's last reading) says it was.
LetGo wait_while_let_go(const VolumeJob& job, const Error& error);

// `done` out of `total`, but no more than `highest`; 0 while the total is not known.
double fraction_done(uint64_t done, uint64_t total, double highest);

// Puts a finished scan in the place of the volume, with `state_text` as the volume's state.
Result<core::VolumeId> commit_scan(core::Index& index, core::VolumeBuilder builder,
                                   std::string state_text);

}  // namespace ruze::app
