// A defensive reader of ZIP archives that lie wholly in memory: ZIP64 and prefixed data included,
// stored and deflated members. An archive belongs to one thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-base/result.h"
#include "ruze-content/extract/budget.h"

namespace ruze::content::zip {

// A member, as the central directory describes it.
struct ZipEntry {
  std::string name;  // valid UTF-8 with slashes; not checked for ".." or a leading slash
  uint64_t compressed_size = 0;
  uint64_t local_header_offset = 0;
  uint32_t crc32 = 0;
  uint16_t method = 0;
  uint16_t flags = 0;
  uint16_t unix_mode = 0;  // file type and permissions; 0 unless the archive was made on Unix
};

struct ZipArchive {
  std::string_view bytes;  // borrowed
  std::vector<ZipEntry> entries;
  uint64_t base_offset = 0;  // the size of the data before the archive proper

  // The budgets of `read_entry`.
  size_t member_cap = MAX_ZIP_MEMBER_SIZE;
  size_t total_cap = MAX_ZIP_TOTAL_SIZE;
  size_t total_read = 0;

  Held directory;  // what `entries` hold of a document's memory
};

// The entries that `memory` can hold, the rest of the directory being left out.
Result<ZipArchive> open_archive(std::string_view bytes, MemoryBudget& memory);
// An archive that is trusted: its directory is bounded by the count of entries alone.
Result<ZipArchive> open_archive(std::string_view bytes);

// The first entry of exactly this name, or else the first that differs in ASCII case only, or null.
const ZipEntry* find_entry(std::span<const ZipEntry> entries, std::string_view name);

// As much of a member as can be had: a damaged one gives its readable start, and a huge one its
// first `member_cap` bytes. All reads together stay within `total_cap`.
Result<std::string> read_entry(ZipArchive& archive, const ZipEntry& entry);

// Whether `read_entry` failed because of `total_cap`.
bool is_total_cap_error(const Error& error);

// All of a member, its checksum verified, or an error: also when it has more than `max_size` bytes.
// The archive's budgets play no part.
Result<std::string> read_whole_entry(const ZipArchive& archive, const ZipEntry& entry,
                                     size_t max_size);

}  // namespace ruze::content::zip
