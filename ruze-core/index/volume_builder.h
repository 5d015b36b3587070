// Collects the files of one scan, in any order and without the index lock, for
// `Index::commit_volume`. One thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ruze-core/index/entry.h"
#include "ruze-core/index/volume.h"

namespace ruze::core {

struct BuilderRecord {
  uint64_t key;
  uint64_t parent_key;
  EntryMeta meta;
  uint32_t name_off;
  uint32_t name_len;
};

class VolumeBuilder {
 public:
  // Normalises `root` with `util::normalize_root`.
  VolumeBuilder(std::string_view root, VolumeKind kind);

  // A record with ROOT_KEY describes the root itself. Of records with one key, the last counts.
  void push(uint64_t key, uint64_t parent_key, std::string_view name, const EntryMeta& meta);
  // Makes room for this many records and bytes of names in all, and some to spare, where there is
  // less. A scan that knows roughly what is coming saves the copies of lists grown by doubling.
  void reserve(size_t records, size_t name_bytes);

  const std::string& root() const { return root_; }
  VolumeKind kind() const { return kind_; }
  size_t size() const { return records_.size(); }
  const std::vector<BuilderRecord>& records() const { return records_; }
  std::string_view name(const BuilderRecord& record) const {
    return std::string_view(names_).substr(record.name_off, record.name_len);
  }
  size_t name_bytes() const { return names_.size(); }

 private:
  std::string root_;
  std::vector<BuilderRecord> records_;
  std::string names_;
  VolumeKind kind_;
};

}  // namespace ruze::core
