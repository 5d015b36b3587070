#include "ruze-content/tests/deflate.h"

#include <zlib.h>

#include <stdexcept>

namespace ruze::test {
namespace {

constexpr int RAW_WINDOW_BITS = -15, ZLIB_WINDOW_BITS = 15;

std::string deflate_with(std::string_view data, int window_bits) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

template <class T>
void put(std::string& out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

std::string deflate_raw(std::string_view data) { return deflate_with(data, RAW_WINDOW_BITS); }
std::string deflate_zlib(std::string_view data) { return deflate_with(data, ZLIB_WINDOW_BITS); }

std::string zip_archive(const std::vector<ZipMember>& members) {
  std::string archive, directory;
  for (const ZipMember& member : members) {
    const std::string data = member.deflated ? deflate_raw(member.data) : member.data;
    const auto crc = static_cast<uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(member.data.data()), member.data.size()));
    const auto offset = static_cast<uint32_t>(archive.size());
    // Version, flags, method, time, date, checksum and the two sizes, as both headers have them.
    std::string common;
    put<uint16_t>(common, 20);
    put<uint16_t>(common, member.encrypted ? 1 : 0);
    put<uint16_t>(common, member.deflated ? 8 : 0);
    put<uint32_t>(common, 0);
    put<uint32_t>(common, crc);
    put<uint32_t>(common, static_cast<uint32_t>(data.size()));
    put<uint32_t>(common, static_cast<uint32_t>(member.data.size()));
    put<uint16_t>(common, static_cast<uint16_t>(member.name.size()));
    put<uint16_t>(common, 0);

    put<uint32_t>(archive, 0x04034B50);
    archive.append(common).append(member.name).append(data);

    put<uint32_t>(directory, 0x02014B50);
    put<uint16_t>(directory, 20);
    directory += common;
    put<uint16_t>(directory, 0);  // comment
    put<uint16_t>(directory, 0);  // disk
    put<uint16_t>(directory, 0);  // internal attributes
    put<uint32_t>(directory, 0);  // external attributes
    put<uint32_t>(directory, offset);
    directory += member.name;
  }
  const auto directory_offset = static_cast<uint32_t>(archive.size());
  archive += directory;
  put<uint32_t>(archive, 0x06054B50);
  put<uint32_t>(archive, 0);  // disks
  put<uint16_t>(archive, static_cast<uint16_t>(members.size()));
  put<uint16_t>(archive, static_cast<uint16_t>(members.size()));
  put<uint32_t>(archive, static_cast<uint32_t>(directory.size()));
  put<uint32_t>(archive, directory_offset);
  put<uint16_t>(archive, 0);
  return archive;
}

}  // namespace ruze::test
