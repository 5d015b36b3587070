// Builds the full paths of entries, which the index does not store. Neighbouring slots mostly share
// their folder, and neighbouring rows of a result the start of their paths, so it keeps the last
// path and replaces only what differs at its end. Good for one hold of the index
// lock; one thread at a time.
#pragma once

#include <span>
#include <vector>

#include "ruze-core/index/index.h"

namespace ruze::core {

// Of a deeper entry, a path shows only so many ancestors.
inline constexpr size_t MAX_PATH_DEPTH = 32'768;

class PathWriter {
 public:
  enum class Form { Stored, Folded };

  PathWriter(const Index& index, Form form) : index_(index), form_(form) {}

  // The path of a live entry, valid until the next call.
  PaddedText write_entry_path(EntryId id);

  // Has the memory bring the live ones of `ids`, their ancestors and all their names at once, which
  // the paths of entries scattered over the index would otherwise wait for one by one.
  void prefetch(std::span<const EntryId> ids);

 private:
  struct Level {
    EntryId id;
    size_t end;  // of its path in `path_`
  };

  // Cuts the last path back to `folder`, if it leads through there and can take another level.
  // Leaves it whole otherwise.
  bool return_to(EntryId folder);
  // Keeps the levels of the last path that this one shares from the top.
  void write_from_top(EntryId id);
  void append(EntryId id);

  const Index& index_;
  Form form_;
  TextBuffer path_;
  std::vector<Level> levels_;  // of the last path, the topmost first
  std::vector<EntryId> ancestors_;
};

}  // namespace ruze::core
