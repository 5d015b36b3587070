// What the directory watcher says about one path, and how the index takes it. Values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "ruze-core/index/index.h"

namespace ruze::fs {

struct FsChange {
  enum class Kind {
    Upsert,
    Remove,    // of everything below the path as well
    Overflow,  // notifications were lost: the root must be walked again
    Relist,    // of the folder at the path, whose entries are to be taken from its listing again
  };

  Kind kind;
  std::string path;      // full; empty for `Overflow`
  core::EntryMeta meta;  // only for `Upsert`

  bool operator==(const FsChange&) const = default;
};

// Where the index holds a name in other letter case alone, only the listing of its folder tells
// another file from another spelling of the same one. Listing a large folder takes long, so it is
// done before the index is locked for writing: a change that needs a folder not read yet is left
// undone, the folder noted, and the change applied again once `read_noted` has read it. A folder
// that ignores letter case, as every ordinary folder of Windows does, is not listed at all. One
// thread at a time.
class FolderListings {
 public:
  // With `at_once` a folder is read as soon as it is needed, for a caller that has no way to come
  // back to a change.
  explicit FolderListings(bool at_once = false) : at_once_(at_once) {}

  core::Index::Listing lists(std::string_view path);

  // Whether a change was left undone since the last reading.
  bool has_noted() const { return has_noted_; }
  void read_noted();

 private:
  struct Listed {
    bool ignores_case = false;
    std::unordered_set<std::string> names;  // only where letter case matters
  };

  const bool at_once_;
  std::unordered_map<std::string, std::optional<Listed>> folders_;  // none: noted, not read
  bool has_noted_ = false;
};

// What applying a change did to the index.
struct AppliedChange {
  core::Index::PathUpsert upserted;                  // by an `Upsert`
  std::optional<core::Index::RemovedEntry> removed;  // by a `Remove`
};

// `Overflow` changes nothing. `Relist` lists the folder, removes what it no longer holds and
// upserts the rest. When `listings.has_noted()` after it, the change was left undone.
AppliedChange apply(core::Index& index, const FsChange& change, FolderListings& listings);

// Reads what it needs there and then.
AppliedChange apply(core::Index& index, const FsChange& change);

}  // namespace ruze::fs
