/*
 * Carries one journal change into the index: an upsert gives the entry's id, a removal gives
 * `NO_ENTRY`.
 */
#include "ruze-fs/usn/change.h"

#include "ruze-core/index/index.h"

namespace ruze::fs {

core::EntryId apply(core::Index& index, core::VolumeId volume, const UsnChange& change) {
  if (change.kind == UsnChange::Kind::Upsert) {
    return index.upsert(volume, change.key, change.parent_key, change.name, change.meta);
  }
  index.remove(volume, change.key);
  return core::NO_ENTRY;
}

}  // namespace ruze::fs
