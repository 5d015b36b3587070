// A deliberately naive index to compare the real one with: a map of records, in which every answer
// is worked out from scratch. It shares no code with the index beyond folding and parsing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ruze-core/search/duvoro.h"

namespace ruze::core::model {

struct Record {
  uint64_t key;
  uint64_t parent_key;
  std::string name;
  EntryMeta meta;
  std::optional<uint64_t> waits_for;
};

class Volume {
 public:
  Volume(const std::string& root, const std::vector<Record>& scan);

  void upsert(const Record& change);
  void remove(uint64_t key);
  void upsert_path(const std::vector<std::string>& components, const EntryMeta& meta);
  // Whether `key` is `top` or lies below it.
  bool is_within(uint64_t key, uint64_t top) const;
  // The children of `parent` of exactly this name, or else of it in other letter case.
  std::vector<uint64_t> children_named(uint64_t parent, const std::string& name) const;

  std::map<uint64_t, Record> records;
  uint64_t next_key = ROOT_KEY + 1;

 private:
  void move(uint64_t key, uint64_t parent_key);
};

using Volumes = std::map<std::string, Volume>;

// All that can be asked about one entry.
struct Row {
  EntryId id;  // the real index's, which settles ties
  EntryMeta meta;
  bool is_file;
  std::string name, folded, natural_name, path, folded_path;
  std::vector<EntryId> ancestors;  // the root first
  uint64_t total_size = 0;
  uint32_t file_count = 0;

  uint64_t shown_size() const { return is_file ? meta.size : total_size; }
};

class Snapshot {
 public:
  // Asks `index` for nothing but the id of each key.
  Snapshot(const Volumes& volumes, const Index& index);

  EntryIds search(const ParsedQuery& query, const DuvoroOptions& options,
                  const ContentPredicate& content) const;
  std::vector<std::string> completions(const std::string& prefix, size_t max_count) const;

  std::map<EntryId, Row> rows;

 private:
  bool precedes(const Row& a, const Row& b, SortKey key) const;
  bool folder_precedes(const Row& a, const Row& b) const;
};

}  // namespace ruze::core::model
