// Keeping index.bin in step with the index in memory. Any thread that holds neither the index lock
// nor that of `saved_generation`.
#pragma once

#include "app/state/state.h"

namespace ruze::app {

// Puts the saved index in place of the empty one. A file that cannot be read is moved aside.
void load_saved_index(AppState& state);

// Whether the file was written: not before the index is loaded, and not when it is unchanged.
Result<bool> save_index_now(AppState& state);

// The index's write lock, taken only once no save is running. A writer that waited at the index
// lock itself would hold back every search behind it until the file was written.
class IndexChange {
 public:
  explicit IndexChange(AppState& state)
      : no_save_(state.saved_generation.lock()), index_(state.index.write()) {}

  core::Index& operator*() const { return *index_; }
  core::Index* operator->() const { return &*index_; }

 private:
  Guarded<uint64_t>::Guard no_save_;
  RwGuarded<core::Index>::Writer index_;
};

}  // namespace ruze::app
