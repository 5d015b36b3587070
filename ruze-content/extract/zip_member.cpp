// Finding a member and reading its bytes.
#include <zlib.h>

#include <algorithm>

#include "ruze-base/ascii.h"
#include "ruze-base/bytes.h"
#include "ruze-base/log.h"
#include "ruze-content/extract/inflate.h"
#include "ruze-content/extract/zip.h"

namespace ruze::content::zip {
namespace {

constexpr log::Target LOG{"rozi_rorodoz::zip"};

constexpr uint32_t LOCAL_HEADER_SIGNATURE = 0x04034B50;
constexpr size_t LOCAL_HEADER_SIZE = 30;
constexpr uint16_t ENCRYPTED_FLAG = 1;
constexpr uint16_t STORED = 0;
constexpr uint16_t DEFLATED = 8;

constexpr std::string_view TOTAL_CAP_MESSAGE = "zip: total decompressed size cap exceeded";

// The size comes from the central directory: in a streamed archive the local header has none.
Result<std::string_view> compressed_data(const ZipArchive& archive, const ZipEntry& entry) {
  if (entry.local_header_offset > UINT64_MAX - archive.base_offset) {
    return fail("zip: offset overflow");
  }
  const Bytes bytes = bytes_of(archive.bytes);
  const uint64_t header = archive.base_offset + entry.local_header_offset;
  if (read_le<uint32_t>(bytes, header) != LOCAL_HEADER_SIGNATURE) {
    return fail("zip: bad local header for {}", entry.name);
  }
  const uint64_t start = header + LOCAL_HEADER_SIZE +
                         read_le<uint16_t>(bytes, header + 26).value_or(0) +
                         read_le<uint16_t>(bytes, header + 28).value_or(0);
  if (start > bytes.size()) return fail("zip: truncated member {}", entry.name);
  return archive.bytes.substr(start, entry.compressed_size);
}

Result<Inflated> unpack(const ZipArchive& archive, const ZipEntry& entry, size_t max_size) {
  const std::string_view data = TRY(compressed_data(archive, entry));
  if (entry.method == DEFLATED) return inflate_raw(data, max_size);
  if (entry.method != STORED) {
    return fail("zip: unsupported compression method {} for {}", entry.method, entry.name);
  }
  const std::string_view taken = data.substr(0, max_size);
  const auto status = data.size() > max_size ? InflateStatus::OutputLimit : InflateStatus::Done;
  return Inflated{std::string(taken), status, taken.size()};
}

std::unexpected<Error> fail_to_inflate(const ZipEntry& entry, InflateStatus status) {
  return fail("zip: inflate failed for {}: {}", entry.name, describe(status));
}

}  // namespace

const ZipEntry* find_entry(std::span<const ZipEntry> entries, std::string_view name) {
  auto found = std::ranges::find(entries, name, &ZipEntry::name);
  if (found == entries.end()) {
    found = std::ranges::find_if(entries, [&](const ZipEntry& entry) {
      return ascii::equals_ignoring_case(entry.name, name);
    });
  }
  return found == entries.end() ? nullptr : &*found;
}

Result<std::string> read_entry(ZipArchive& archive, const ZipEntry& entry) {
  if (entry.flags & ENCRYPTED_FLAG) return fail("encrypted");
  if (archive.total_read >= archive.total_cap) return fail("{}", TOTAL_CAP_MESSAGE);
  const size_t remaining = archive.total_cap - archive.total_read;
  Inflated member = TRY(unpack(archive, entry, std::min(archive.member_cap, remaining)));
  // Input that gives no output counts too: every entry may point at one long run of empty blocks.
  archive.total_read += std::max(member.data.size(), member.consumed);

  if (member.status == InflateStatus::Done) return std::move(member.data);
  if (member.data.empty()) return fail_to_inflate(entry, member.status);
  LOG.debug("zip: {} truncated ({})", entry.name, describe(member.status));
  if (member.status == InflateStatus::OutputLimit && remaining < archive.member_cap) {
    return fail("{}", TOTAL_CAP_MESSAGE);
  }
  return std::move(member.data);
}

bool is_total_cap_error(const Error& error) { return error.full() == TOTAL_CAP_MESSAGE; }

Result<std::string> read_whole_entry(const ZipArchive& archive, const ZipEntry& entry,
                                     size_t max_size) {
  if (entry.flags & ENCRYPTED_FLAG) return fail("encrypted");
  Inflated member = TRY(unpack(archive, entry, max_size));
  if (member.status == InflateStatus::OutputLimit) {
    return fail("zip: {} is larger than {} bytes", entry.name, max_size);
  }
  if (member.status != InflateStatus::Done) return fail_to_inflate(entry, member.status);
  if (crc32_z(0, bytes_of(member.data).data(), member.data.size()) != entry.crc32) {
    return fail("zip: bad checksum for {}", entry.name);
  }
  return std::move(member.data);
}

}  // namespace ruze::content::zip
