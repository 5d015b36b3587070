// Compressed data for tests of the readers: raw deflate streams, zlib streams and ZIP archives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ruze::test {

std::string deflate_raw(std::string_view data);
// With the two-byte header and the checksum, as PDF streams have it.
std::string deflate_zlib(std::string_view data);

struct ZipMember {
  std::string name;
  std::string data;
  bool deflated = true;
  bool encrypted = false;  // only flagged: the data stays as it is
  // The member's bytes in the archive in place of `data` deflated or stored: a stream cut short,
  // or one deflated once for many members. Sizes and checksum stay those of `data`.
  std::optional<std::string> packed = std::nullopt;
};

// Which sizes and offsets stand in ZIP64 fields, as a writer uses them once they outgrow 32 bits.
enum class Zip64 { None, Offsets, SizesAndOffsets };

struct ZipLayout {
  Zip64 zip64 = Zip64::None;
  std::string comment;
};

// An archive as office programs write one: local headers, then the central directory.
std::string zip_archive(const std::vector<ZipMember>& members, const ZipLayout& layout = {});

}  // namespace ruze::test
