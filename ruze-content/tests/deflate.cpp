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

std::string zip_archive(const std::vector<ZipMember>& members, const ZipLayout& layout) {
  constexpr uint32_t IN_ZIP64_FIELD = 0xFFFFFFFF;
  const bool wide_sizes = layout.zip64 == Zip64::SizesAndOffsets;
  const bool wide_offsets = layout.zip64 != Zip64::None;
  const uint16_t version = wide_offsets ? 45 : 20;
  const auto narrow = [](uint64_t value, bool wide) {
    return wide ? IN_ZIP64_FIELD : static_cast<uint32_t>(value);
  };
  std::string archive, directory;
  for (const ZipMember& member : members) {
    const std::string data = member.packed     ? *member.packed
                             : member.deflated ? deflate_raw(member.data)
                                               : member.data;
    const auto crc = static_cast<uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(member.data.data()), member.data.size()));
    const uint64_t offset = archive.size();
    // The ZIP64 extra field holds the values whose 32-bit fields say so, in this order.
    const auto zip64_extra = [&](bool with_offset) {
      std::string values, block;
      if (wide_sizes) {
        put<uint64_t>(values, member.data.size());
        put<uint64_t>(values, data.size());
      }
      if (with_offset && wide_offsets) put<uint64_t>(values, offset);
      if (values.empty()) return block;
      put<uint16_t>(block, 1);
      put<uint16_t>(block, static_cast<uint16_t>(values.size()));
      return block + values;
    };
    const std::string local_extra = zip64_extra(false), directory_extra = zip64_extra(true);
    // Version, flags, method, time, date, checksum, the two sizes and the name's and extra
    // field's lengths, as both headers have them.
    const auto common = [&](const std::string& extra) {
      std::string fields;
      put<uint16_t>(fields, version);
      put<uint16_t>(fields, member.encrypted ? 1 : 0);
      put<uint16_t>(fields, member.deflated ? 8 : 0);
      put<uint32_t>(fields, 0);
      put<uint32_t>(fields, crc);
      put<uint32_t>(fields, narrow(data.size(), wide_sizes));
      put<uint32_t>(fields, narrow(member.data.size(), wide_sizes));
      put<uint16_t>(fields, static_cast<uint16_t>(member.name.size()));
      put<uint16_t>(fields, static_cast<uint16_t>(extra.size()));
      return fields;
    };

    put<uint32_t>(archive, 0x04034B50);
    archive.append(common(local_extra)).append(member.name).append(local_extra).append(data);

    put<uint32_t>(directory, 0x02014B50);
    put<uint16_t>(directory, version);
    directory += common(directory_extra);
    put<uint16_t>(directory, 0);  // comment
    put<uint16_t>(directory, 0);  // disk
    put<uint16_t>(directory, 0);  // internal attributes
    put<uint32_t>(directory, 0);  // external attributes
    put<uint32_t>(directory, narrow(offset, wide_offsets));
    directory.append(member.name).append(directory_extra);
  }
  const uint64_t directory_offset = archive.size();
  archive += directory;
  if (wide_offsets) {
    const uint64_t zip64_end = archive.size();
    put<uint32_t>(archive, 0x06064B50);
    put<uint64_t>(archive, 44);  // the size of the rest of the record
    put<uint16_t>(archive, version);
    put<uint16_t>(archive, version);
    put<uint32_t>(archive, 0);  // disk
    put<uint32_t>(archive, 0);  // disk of the directory
    put<uint64_t>(archive, members.size());
    put<uint64_t>(archive, members.size());
    put<uint64_t>(archive, directory.size());
    put<uint64_t>(archive, directory_offset);
    put<uint32_t>(archive, 0x07064B50);
    put<uint32_t>(archive, 0);  // disk of the ZIP64 end record
    put<uint64_t>(archive, zip64_end);
    put<uint32_t>(archive, 1);  // disks
  }
  const auto count = static_cast<uint16_t>(wide_offsets ? 0xFFFF : members.size());
  put<uint32_t>(archive, 0x06054B50);
  put<uint32_t>(archive, 0);  // disks
  put<uint16_t>(archive, count);
  put<uint16_t>(archive, count);
  put<uint32_t>(archive, narrow(directory.size(), wide_offsets));
  put<uint32_t>(archive, narrow(directory_offset, wide_offsets));
  put<uint16_t>(archive, static_cast<uint16_t>(layout.comment.size()));
  return archive + layout.comment;
}

}  // namespace ruze::test
