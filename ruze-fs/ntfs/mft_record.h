// The records in which the master file table describes itself. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ruze-base/bytes.h"
#include "ruze-base/result.h"
#include "ruze-fs/ntfs/record.h"
#include "ruze-fs/ntfs/runlist.h"

namespace ruze::fs::ntfs {

// A stream that lies in clusters of its own.
struct Stream {
  Runlist runs;
  uint64_t data_size = 0;
};

// The piece of the table's runlist that one attribute holds.
struct MftExtent {
  uint64_t starting_vcn = 0;
  Runlist runs;
  std::optional<uint64_t> data_size;  // of the whole table; only the first extent has it
};

// The bytes of an attribute list, or where they lie.
using AttrListSource = std::variant<std::string, Stream>;

struct MftRecord {
  std::vector<MftExtent> extents;
  std::optional<AttrListSource> attribute_list;
};

// Its fixups must have been applied.
Result<MftRecord> parse_mft_record(Bytes record);

// Which record holds an attribute of a file that has outgrown one.
struct AttrListEntry {
  AttributeType type;
  bool is_named;
  uint64_t starting_vcn;
  uint64_t record;
};

// Up to the first entry that is malformed.
std::vector<AttrListEntry> parse_attribute_list(Bytes list);

// Joins extents, given in any order.
Result<Stream> assemble_mft_runs(std::vector<MftExtent> extents);

}  // namespace ruze::fs::ntfs
