// Applying a batch of changes to the index, and noting what they mean for the content index. Any
// thread that holds the index's write lock.
#pragma once

#include <span>

#include "app/indexing/content_handoff.h"
#include "app/state/content_config.h"
#include "ruze-core/index/index.h"
#include "ruze-fs/usn/change.h"
#include "ruze-fs/watch/change.h"

namespace ruze::app {

// From a change journal.
ContentChanges apply_usn_batch(core::Index& index, core::VolumeId volume,
                               std::span<const fs::UsnChange> batch, const ContentConfig& config);

struct AppliedBatch {
  ContentChanges content;
  size_t count = 0;  // of changes applied from the front of the batch
};

// From a directory watcher, until a change needs a folder that `listings` has not read yet. An
// overflow is the caller's matter.
AppliedBatch apply_change_batch(core::Index& index, std::span<const fs::FsChange> batch,
                                const ContentConfig& config, fs::FolderListings& listings);

}  // namespace ruze::app
