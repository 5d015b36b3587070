// Compressed data for tests of the readers: raw deflate streams, zlib streams and ZIP archives.
#pragma once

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
};

// An archive as office programs write one: local headers, then the central directory.
std::string zip_archive(const std::vector<ZipMember>& members);

}  // namespace ruze::test
