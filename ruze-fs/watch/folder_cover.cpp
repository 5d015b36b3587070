#include "ruze-fs/watch/folder_cover.h"

#include <algorithm>

namespace ruze::fs::watch {

// The lock is held through the calls, so that an attachment that ends waits for them.
void FolderCover::cover(const platform::Folder& folder) const {
  const auto watches = watches_.read();
  for (platform::ChangeWatch* watch : *watches) watch->cover(folder);
}

FolderCover::Attachment::Attachment(FolderCover& cover, platform::ChangeWatch& watch)
    : cover_(cover), watch_(watch) {
  cover_.watches_.write()->push_back(&watch_);
}

// Waits for the calls under way, after which the watch may go.
FolderCover::Attachment::~Attachment() { std::erase(*cover_.watches_.write(), &watch_); }

}  // namespace ruze::fs::watch
