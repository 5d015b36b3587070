// The in-memory catalogue of every file and folder of every indexed volume. The readers of single
// entries (`entry`, `name`, `children`, `is_live`, ...) are those of `Slab`.
//
// It has no lock of its own: any number of threads may use a const Index, or one a mutable Index.
// Failure is a sentinel (NO_ENTRY, NO_VOLUME, false, nothing), with the reason in the log.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-base/guarded.h"
#include "ruze-core/index/child_tables.h"
#include "ruze-core/index/name_order.h"
#include "ruze-core/index/path_order.h"
#include "ruze-core/index/slab.h"
#include "ruze-core/index/totals.h"
#include "ruze-core/index/volume.h"
#include "ruze-core/index/volume_builder.h"

namespace ruze::core {

namespace persist {
class IndexLoader;
}

class Index : public Slab {
 public:
  // Grows with every change that a reader could see.
  uint64_t generation() const { return generation_; }

  // Volumes.

  // Null for an id that names none.
  const Volume* volume(VolumeId id) const;
  std::vector<VolumeInfo> volumes() const;
  // By its root, however that is spelt.
  std::optional<VolumeId> find_volume(std::string_view root) const;

  // Replaces all that the index holds for the builder's root. The volume keeps its id and state.
  VolumeId commit_volume(VolumeBuilder builder);
  void remove_volume(VolumeId id);
  void set_volume_state(VolumeId id, std::optional<std::string> state);

  // Live changes. A removal takes the whole subtree.

  // Adds, updates, renames or moves. An entry waits under the root until its parent is upserted.
  EntryId upsert(VolumeId volume_id, uint64_t key, uint64_t parent_key, std::string_view name,
                 const EntryMeta& meta);
  void remove(VolumeId volume_id, uint64_t key);
  // What the disk says of the last name of a full path, asked where the index holds that name in
  // other letter case alone.
  enum class Listing {
    Absent,   // its folder does not list it in exactly that spelling
    Listed,   // it does
    AnyCase,  // its folder ignores letter case, so every spelling names the same file
    Unread,   // the caller has not read that folder yet: the change is left undone
  };
  using ListsName = std::function<Listing(std::string_view path)>;

  // What went from the index with all that lay below it, as the index spelt it.
  struct RemovedEntry {
    std::string path;
    bool is_dir = false;
  };
  struct PathUpsert {
    bool held = false;  // the index now holds the path
    // A folder that a file took the place of: the file is a new entry.
    std::optional<RemovedEntry> replaced;

    explicit operator bool() const { return held; }
  };

  // Creates the missing folders on the way.
  //
  // A name is a child of exactly that name, else one of it in other letter case, which is then
  // respelt. With `lists` the disk has the last word on such a child: while it is listed, it is
  // another file where letter case matters, and a name of the change that is not listed beside it
  // has left already, so nothing changes.
  PathUpsert upsert_path(std::string_view path, const EntryMeta& meta, const ListsName& lists = {});
  std::optional<RemovedEntry> remove_path(std::string_view path, const ListsName& lists = {});

  // Paths and lookups. These take any id.

  // Empty unless the entry is live.
  std::string entry_path(EntryId id) const;
  // In the stored letter case. Nothing for a folder or a name without a dot.
  std::optional<std::string_view> entry_extension(EntryId id) const;
  // Ignores the kind and number of separators, white space around the path and, failing a name of
  // exactly that spelling, letter case.
  std::optional<EntryId> lookup_path(std::string_view path) const;
  std::optional<EntryId> lookup_key(VolumeId volume_id, uint64_t key) const;

  // Derived lists, made at the first use after a change. They stay valid without the lock.

  std::shared_ptr<const Totals> totals() const;
  std::shared_ptr<const NameOrder> name_order() const;
  std::shared_ptr<const PathRanks> path_order() const;

 private:
  friend class persist::IndexLoader;

  struct ResolvedPath {
    VolumeId volume;
    std::vector<std::string_view> components;
  };

  template <class T>
  struct PerGeneration {
    uint64_t generation = 0;
    std::shared_ptr<const T> value;

    template <class Compute>
    std::shared_ptr<const T> at(uint64_t now, Compute compute) {
      if (!value || generation != now) {
        value.reset();  // first, so that the old and the new need not fit in memory together
        value = std::make_shared<const T>(compute());
        generation = now;
      }
      return value;
    }
  };

  // `path_order` may be held while `name_order` is taken, never the reverse.
  struct Caches {
    Guarded<NameOrderCache> name_order;
    Guarded<PerGeneration<Totals>> totals;
    Guarded<PerGeneration<PathRanks>> path_order;
  };

  Volume* mutable_volume(VolumeId id) { return const_cast<Volume*>(volume(id)); }
  VolumeId claim_volume(const VolumeBuilder& builder);
  void clear_volume_entries(VolumeId id);
  bool fill_volume(VolumeId id, const VolumeBuilder& builder);
  void drop_volume(VolumeId id);

  EntryId add_child(VolumeId volume_id, EntryId parent, uint64_t key, std::string_view name,
                    const EntryMeta& meta);
  void update_entry(EntryId id, std::string_view name, const EntryMeta& meta);
  void update_root(const Volume& volume, EntryMeta meta);
  void move_entry(EntryId id, EntryId parent);
  void remove_subtree(EntryId top);

  // The volume with the longest root that starts the path. Nothing when "." or ".." follows.
  std::optional<ResolvedPath> resolve_root(std::string_view path) const;
  struct ChildToChange {
    std::optional<EntryId> id;  // none: the name is new to the folder
    bool stop = false;          // the change goes no further
  };
  // Readies the folder for more such lookups, since changes come in batches.
  ChildToChange find_child_to_change(EntryId folder, std::string_view child_name,
                                     const ListsName& lists);

  std::vector<std::optional<Volume>> volumes_;  // by id; every volume has a live root entry
  ChildTables child_tables_;
  uint64_t generation_ = 0;
  std::unique_ptr<Caches> caches_ = std::make_unique<Caches>();
};

}  // namespace ruze::core
