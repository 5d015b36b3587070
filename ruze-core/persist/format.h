// The layout of index.bin. Numbers are little-endian and unaligned; a blob is a u32 size and bytes.
//
//   file    magic, u32 version, u32 volume count, the volumes by id, u64 checksum of all between
//           the magic and itself
//   volume  u16 id, u8 kind, blob root, u64 next key, u8 has state, [blob state], u32 entry count,
//           the entries: the root first, parents before children, siblings oldest first
//   entry   `RecordHead`, the name, `RecordTail`
#pragma once

#include <cstdint>
#include <string_view>

#include "ruze-base/result.h"

namespace ruze::core::persist {

inline constexpr std::string_view MAGIC{"KRVSIDX\0", 8};
inline constexpr uint32_t VERSION = 1;
inline constexpr uint32_t NO_PARENT = 0xFFFF'FFFF;
inline constexpr size_t BUFFER_SIZE = size_t{1} << 20;

#pragma pack(push, 1)
struct RecordHead {
  uint64_t key;
  uint32_t parent;  // its position among the volume's entries
  uint16_t name_len;
};

struct RecordTail {
  uint64_t size;
  int64_t modified;
  int64_t created;
  uint32_t attributes;
  uint8_t directory;
};
#pragma pack(pop)
static_assert(sizeof(RecordHead) == 14 && sizeof(RecordTail) == 29);

inline std::unexpected<Error> invalid_file(std::string_view problem) {
  return fail("index file: {}", problem);
}

}  // namespace ruze::core::persist
