#include "ruze-fs/watch/change.h"

#include "ruze-core/index/index.h"

namespace ruze::fs {

bool apply(core::Index& index, const FsChange& change) {
  if (change.kind == FsChange::Kind::Remove) index.remove_path(change.path);
  return change.kind == FsChange::Kind::Upsert && index.upsert_path(change.path, change.meta);
}

}  // namespace ruze::fs
