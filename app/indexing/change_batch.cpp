#include "app/indexing/change_batch.h"

#include "ruze-base/ascii.h"
#include "ruze-platform/path.h"

namespace ruze::app {
namespace {

class ContentNotes {
 public:
  explicit ContentNotes(const ContentConfig& config) : config_(config) {}

  // Paths cost more than the changes themselves, so none is built or looked up without need.
  bool wanted() const { return !config_.roots.empty(); }

  // Something no longer stands at `path`.
  void left(std::string path, bool is_dir) {
    if (is_dir) {
      folder_moved(path);
    } else if (config_.is_under_root(path)) {
      changes_.removed.push_back(std::move(path));
    }
  }

  // Something new or changed stands at `path`.
  void written(const std::string& path, const core::EntryMeta& meta) {
    if (!config_.is_under_root(path)) return;
    if (meta.is_dir) {
      changes_.folders_changed = true;
    } else if (config_.content_extension_allowed(platform::file_name(path))) {
      changes_.changed.push_back({path, meta.modified, meta.size});
    }
  }

  // To or from `path`, with no word about what is inside it: that may be a whole content root.
  void folder_moved(std::string_view path) {
    changes_.folders_changed |= config_.touches_root(path);
  }

  ContentChanges take() { return std::move(changes_); }

 private:
  const ContentConfig& config_;
  ContentChanges changes_;
};

void apply_and_note(core::Index& index, core::VolumeId volume, const fs::UsnChange& change,
                    ContentNotes& notes) {
  const auto known = index.lookup_key(volume, change.key);
  const std::string old_path = known ? index.entry_path(*known) : "";
  const bool was_dir = known && index.entry(*known).is_dir();
  const core::EntryId id = fs::apply(index, volume, change);
  if (change.kind == fs::UsnChange::Kind::Remove) {
    if (known) notes.left(old_path, was_dir);
  } else if (id != core::NO_ENTRY) {
    const std::string path = index.entry_path(id);
    if (known && !ascii::equals_ignoring_case(old_path, path)) notes.left(old_path, was_dir);
    change.meta.is_dir ? notes.folder_moved(path) : notes.written(path, change.meta);
  }
}

}  // namespace

ContentChanges apply_usn_batch(core::Index& index, core::VolumeId volume,
                               std::span<const fs::UsnChange> batch, const ContentConfig& config) {
  ContentNotes notes(config);
  for (const fs::UsnChange& change : batch) {
    if (notes.wanted()) {
      apply_and_note(index, volume, change, notes);
    } else {
      fs::apply(index, volume, change);
    }
  }
  return notes.take();
}

AppliedBatch apply_change_batch(core::Index& index, std::span<const fs::FsChange> batch,
                                const ContentConfig& config, fs::FolderListings& listings) {
  ContentNotes notes(config);
  size_t count = 0;
  for (const fs::FsChange& change : batch) {
    const fs::AppliedChange applied = fs::apply(index, change, listings);
    if (listings.has_noted()) break;
    ++count;
    if (!notes.wanted()) continue;
    if (change.kind == fs::FsChange::Kind::Relist) notes.folder_moved(change.path);
    // As the index spelt it: a twin in other letter case is another document.
    if (applied.removed) notes.left(applied.removed->path, applied.removed->is_dir);
    if (applied.upserted.replaced) notes.left(applied.upserted.replaced->path, true);
    if (applied.upserted) notes.written(change.path, change.meta);
  }
  return {notes.take(), count};
}

}  // namespace ruze::app
