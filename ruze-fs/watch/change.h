// What the directory watcher says about one path. Values.
#pragma once

#include <string>

#include "ruze-core/index/entry.h"

namespace ruze::core {
class Index;
}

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

// True when an entry was upserted. `Overflow` changes nothing; `Relist` lists the folder, removes
// what it no longer holds and upserts the rest. Where the index holds a name in
// other letter case only, the disk is asked whether that is another file or the same one.
bool apply(core::Index& index, const FsChange& change);

}  // namespace ruze::fs
