// What the readers of the master file table and of the change journal share.
#pragma once

#include <cstdint>

#include "ruze-base/bytes.h"

namespace ruze::fs::ntfs {

// The records below are the volume's own files, but for the root folder (`core::ROOT_KEY`).
inline constexpr uint64_t FIRST_USER_RECORD = 16;

inline constexpr int RECORD_NUMBER_BITS = 48;

// A file reference without its sequence number, which counts the reuses of the record.
constexpr uint64_t record_number(uint64_t file_reference) {
  return file_reference & ((uint64_t{1} << RECORD_NUMBER_BITS) - 1);
}

// The index's key for one of the names (hard links) of a file.
constexpr uint64_t entry_key(uint64_t record, uint64_t link_index) {
  return (link_index << RECORD_NUMBER_BITS) + record;
}

// A number in an on-disk structure; 0 where the structure is too short to have it.
template <class Number>
[[gnu::always_inline]] inline Number field(Bytes structure, uint64_t offset) {
  return read_le<Number>(structure, offset).value_or(0);
}

}  // namespace ruze::fs::ntfs
