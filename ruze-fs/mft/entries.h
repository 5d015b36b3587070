// Turns FILE records into the entries of a builder: one for every name that a user would see. One
// thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "ruze-core/index/volume_builder.h"
#include "ruze-fs/ntfs/file_record.h"

namespace ruze::fs::mft {

class EntryWriter {
 public:
  explicit EntryWriter(core::VolumeBuilder& builder) : builder_(builder) {}

  // A file that is spread over several records waits for `drain_waiting_records`.
  void add(uint64_t number, ntfs::FileRecord&& record);
  // Has the builder make room for what the rest of the table will bring, judged by what the first
  // `done` of its `total` records brought.
  void expect_more(uint64_t done, uint64_t total);
  // To be called after the last record. Gives the number of all entries written.
  uint64_t drain_waiting_records();

 private:
  void emit_record_entries(uint64_t number, const ntfs::FileRecord& record);
  void choose_names(const std::vector<ntfs::FileNameAttr>& names);

  core::VolumeBuilder& builder_;
  std::map<uint64_t, ntfs::FileRecord> bases_;
  std::unordered_map<uint64_t, std::vector<ntfs::FileRecord>> extensions_;  // by their base
  std::vector<const ntfs::FileNameAttr*> chosen_;  // of the record at hand; kept for its room
  uint64_t entry_total_ = 0;
};

}  // namespace ruze::fs::mft
