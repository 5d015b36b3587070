// What the FILE record of an ordinary file or folder says about it. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ruze-base/bytes.h"

namespace ruze::fs::ntfs {

// Other values occur and count as `Posix`.
enum class NameSpace : uint8_t { Posix, Win32, Dos, Win32AndDos };

struct FileNameAttr {
  std::string name;
  uint64_t parent = 0;  // record number
  uint64_t size = 0;    // as it was when the name was last written
  NameSpace name_space = NameSpace::Posix;
};

struct StandardInformation {
  int64_t created = 0;
  int64_t modified = 0;
  uint32_t attributes = 0;
};

struct FileRecord {
  std::optional<StandardInformation> standard;
  std::vector<FileNameAttr> names;
  std::optional<uint64_t> data_size;
  // In an extension record: the record whose attributes go on here. It may be record 0.
  std::optional<uint64_t> base;
  bool is_dir = false;
  bool has_attribute_list = false;  // so it may have extension records
};

// Applies the fixups in place. None for a record that is unsigned, torn or not in use; attributes
// that are malformed are left out.
std::optional<FileRecord> parse_file_record(MutableBytes record);

}  // namespace ruze::fs::ntfs
