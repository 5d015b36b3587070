// Finding and listing the central directory.
#include <algorithm>
#include <optional>

#include "ruze-base/bytes.h"
#include "ruze-base/utf.h"
#include "ruze-content/extract/zip.h"

namespace ruze::content::zip {
namespace {

constexpr uint32_t END_SIGNATURE = 0x06054B50;
constexpr uint32_t ZIP64_LOCATOR_SIGNATURE = 0x07064B50;
constexpr uint32_t ZIP64_END_SIGNATURE = 0x06064B50;
constexpr uint32_t HEADER_SIGNATURE = 0x02014B50;

constexpr size_t END_SIZE = 22;
constexpr size_t ZIP64_LOCATOR_SIZE = 20;
constexpr size_t ZIP64_END_SIZE = 56;
constexpr size_t HEADER_SIZE = 46;
constexpr size_t MAX_COMMENT_SIZE = 0xFFFF;

constexpr uint16_t ZIP64_EXTRA_ID = 1;
constexpr uint32_t IN_ZIP64_EXTRA = 0xFFFFFFFF;
constexpr uint8_t MADE_ON_UNIX = 3;

// A record of the archive. Fields beyond the end of the bytes read as 0.
struct Record {
  Bytes bytes;
  uint64_t start;

  template <class Number>
  Number field(uint64_t offset) const {
    return read_le<Number>(bytes, start + offset).value_or(0);
  }
  bool is(uint32_t signature) const { return field<uint32_t>(0) == signature; }
};

// What an end record says about the directory.
struct Directory {
  uint64_t count;
  uint64_t size;
  uint64_t offset;
  uint64_t end_record;  // its own position
};

std::optional<Record> find_end_record(Bytes bytes) {
  for (size_t after = 0; after <= MAX_COMMENT_SIZE && END_SIZE + after <= bytes.size(); ++after) {
    const Record end{bytes, bytes.size() - END_SIZE - after};
    if (end.is(END_SIGNATURE) && end.field<uint16_t>(20) <= after) return end;
  }
  return std::nullopt;
}

std::optional<Record> find_zip64_end_record(const Record& end) {
  if (end.start < ZIP64_LOCATOR_SIZE) return std::nullopt;
  const Record locator{end.bytes, end.start - ZIP64_LOCATOR_SIZE};
  if (!locator.is(ZIP64_LOCATOR_SIGNATURE)) return std::nullopt;
  // Behind prefixed data the locator's offset is wrong, but the record lies right before it.
  for (const uint64_t start : {locator.field<uint64_t>(8), locator.start - ZIP64_END_SIZE}) {
    if (const Record record{end.bytes, start}; record.is(ZIP64_END_SIGNATURE)) return record;
  }
  return std::nullopt;
}

Result<Directory> read_end_records(Bytes bytes) {
  const auto end = find_end_record(bytes);
  if (!end) return fail("zip: end of central directory not found");
  if (const auto end64 = find_zip64_end_record(*end)) {
    return Directory{end64->field<uint64_t>(32), end64->field<uint64_t>(40),
                     end64->field<uint64_t>(48), end64->start};
  }
  return Directory{end->field<uint16_t>(10), end->field<uint32_t>(12), end->field<uint32_t>(16),
                   end->start};
}

Result<uint64_t> find_directory_start(Bytes bytes, const Directory& directory) {
  if (directory.count == 0 || Record{bytes, directory.offset}.is(HEADER_SIGNATURE)) {
    return directory.offset;
  }
  if (directory.end_record < directory.size) return fail("zip: bad central directory size");
  const uint64_t start = directory.end_record - directory.size;
  if (!Record{bytes, start}.is(HEADER_SIGNATURE)) return fail("zip: central directory not found");
  return start;
}

Bytes find_zip64_block(Bytes extra) {
  for (ByteReader blocks(extra); blocks.remaining() >= 4;) {
    const uint16_t id = *blocks.read<uint16_t>();
    const size_t size = *blocks.read<uint16_t>();
    const Bytes block = *blocks.take(std::min(size, blocks.remaining()));
    if (id == ZIP64_EXTRA_ID) return block;
  }
  return {};
}

ZipEntry read_header(const Record& header, Bytes name, Bytes extra) {
  ZipEntry entry{.name = utf8_lossy(text_of(name)),
                 .crc32 = header.field<uint32_t>(16),
                 .method = header.field<uint16_t>(10),
                 .flags = header.field<uint16_t>(8)};
  std::ranges::replace(entry.name, '\\', '/');
  if (header.field<uint8_t>(5) == MADE_ON_UNIX) entry.unix_mode = header.field<uint16_t>(40);

  ByteReader wide_values(find_zip64_block(extra));
  const auto widen = [&](uint64_t offset) -> uint64_t {
    const auto narrow = header.field<uint32_t>(offset);
    return narrow == IN_ZIP64_EXTRA ? wide_values.read<uint64_t>().value_or(narrow) : narrow;
  };
  widen(24);  // the uncompressed size comes first, and is not needed
  entry.compressed_size = widen(20);
  entry.local_header_offset = widen(42);
  return entry;
}

// What one more entry takes: its name, and the room that the list grows by when it is full.
size_t growth_for(const std::vector<ZipEntry>& entries, const ZipEntry& entry) {
  const size_t growth =
      entries.size() < entries.capacity() ? 0 : std::max<size_t>(entries.size(), 1);
  return heap_size(entry.name.size()) + growth * sizeof(ZipEntry);
}

// Without `held`, the count of entries alone bounds the directory.
Result<ZipArchive> list_directory(std::string_view archive_bytes, Held* held) {
  const Bytes bytes = bytes_of(archive_bytes);
  const Directory directory = TRY(read_end_records(bytes));
  const uint64_t start = TRY(find_directory_start(bytes, directory));
  ZipArchive archive{.bytes = archive_bytes,
                     .base_offset = start - std::min(start, directory.offset)};
  const size_t declared = std::min<uint64_t>(directory.count, MAX_ZIP_ENTRIES);
  if (!held || held->take(declared * sizeof(ZipEntry))) archive.entries.reserve(declared);

  // The declared count is often wrong: the headers end where something else begins.
  for (Record header{bytes, start}; header.is(HEADER_SIGNATURE);) {
    if (archive.entries.size() == MAX_ZIP_ENTRIES) return fail("zip: too many entries");
    const auto name = slice(bytes, header.start + HEADER_SIZE, header.field<uint16_t>(28));
    if (!name) return fail("zip: truncated central directory");
    const uint64_t extra_start = header.start + HEADER_SIZE + name->size();
    const auto extra_size = header.field<uint16_t>(30);
    const Bytes extra = slice(bytes, extra_start, extra_size).value_or(Bytes());
    ZipEntry entry = read_header(header, *name, extra);
    // A name can take three times its bytes: what the memory cannot hold is as if it were not
    // there.
    if (held && !held->take(growth_for(archive.entries, entry))) break;
    archive.entries.push_back(std::move(entry));
    header.start = extra_start + extra_size + header.field<uint16_t>(32);
  }
  return archive;
}

}  // namespace

Result<ZipArchive> open_archive(std::string_view bytes, MemoryBudget& memory) {
  Held held(memory);
  ZipArchive archive = TRY(list_directory(bytes, &held));
  archive.directory = std::move(held);
  return archive;
}

Result<ZipArchive> open_archive(std::string_view bytes) { return list_directory(bytes, nullptr); }

}  // namespace ruze::content::zip
