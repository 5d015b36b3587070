// The journal records since the last batch, folded into one change for each file. One thread at a
// time.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ruze-fs/usn/records.h"

namespace ruze::fs::usn {

// The latest name, place and attributes, with the reasons of all the records.
struct PendingUsnChange : UsnRecord {
  bool deleted = false;    // by the last record
  bool recreated = false;  // deleted, and the FILE record taken by another file
};

class PendingSet {
 public:
  void fold(UsnRecord record);
  void clear();

  // In the order in which the files first appeared.
  const std::vector<PendingUsnChange>& changes() const { return changes_; }

 private:
  std::vector<PendingUsnChange> changes_;
  std::unordered_map<uint64_t, size_t> positions_;  // by record number
};

}  // namespace ruze::fs::usn
