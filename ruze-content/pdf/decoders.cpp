#include "ruze-content/pdf/decoders.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "ruze-content/extract/inflate.h"
#include "ruze-content/pdf/lexer.h"

namespace ruze::content::pdf {
namespace {

constexpr size_t ZLIB_HEADER_SIZE = 2;

constexpr size_t LZW_CLEAR = 256, LZW_END = 257, LZW_FIRST_STRING = 258, LZW_TABLE_SIZE = 4096;
constexpr int LZW_MIN_WIDTH = 9, LZW_MAX_WIDTH = 12;

constexpr int64_t FIRST_PNG_PREDICTOR = 10;

std::string capped(std::string out, size_t limit) {
  if (out.size() > limit) out.resize(limit);
  return out;
}

// Appends a copy of what was written from `start` on. It may reach past the end of what is written,
// by the byte that this copy writes first: a run of one byte is that byte, then one copy after
// another, each a copy of what is written so far.
void append_written(std::string& out, size_t start, size_t size) {
  out.reserve(out.size() + size);  // so that each copy reads from where it writes
  while (size > 0) {
    const size_t part = std::min(size, out.size() - start);
    out.append(out, start, part);
    start += part;
    size -= part;
  }
}

// Reads numbers of a few bits each, most significant bit first.
class BitReader {
 public:
  explicit BitReader(std::string_view bytes) : rest_(bytes) {}

  std::optional<size_t> read(int width) {
    for (; buffered_ < width; buffered_ += 8) {
      if (rest_.empty()) return std::nullopt;
      buffer_ = buffer_ << 8 | static_cast<uint8_t>(rest_.front());
      rest_.remove_prefix(1);
    }
    buffered_ -= width;
    return buffer_ >> buffered_ & ((1U << width) - 1);
  }

 private:
  std::string_view rest_;
  uint32_t buffer_ = 0;
  int buffered_ = 0;
};

void append_ascii85_group(std::string& out, uint32_t value, int digits) {
  for (int padded = digits; padded < 5; ++padded) value = value * 85 + ('u' - '!');
  for (int byte = 0; byte < digits - 1; ++byte) out += static_cast<char>(value >> (24 - 8 * byte));
}

int paeth(int left, int up, int upper_left) {
  const auto distance = [&](int value) { return std::abs(left + up - upper_left - value); };
  if (distance(left) <= distance(up) && distance(left) <= distance(upper_left)) return left;
  return distance(up) <= distance(upper_left) ? up : upper_left;
}

int predict(char row_filter, int left, int up, int upper_left) {
  switch (row_filter) {
    case 1:
      return left;
    case 2:
      return up;
    case 3:
      return (left + up) / 2;
    case 4:
      return paeth(left, up, upper_left);
    default:
      return 0;
  }
}

}  // namespace

std::optional<std::string> decode_flate(std::string_view input, size_t limit) {
  // A zlib stream is raw deflate between a header and a checksum. Neither would change what is
  // returned, since a stream with a bad one is wanted all the same.
  const size_t header_size = input.size() > ZLIB_HEADER_SIZE ? ZLIB_HEADER_SIZE : 0;
  Inflated wrapped = inflate_raw(input.substr(header_size), limit);
  if (wrapped.status == InflateStatus::Done) return std::move(wrapped.data);
  Inflated bare = inflate_raw(input, limit);
  if (bare.status == InflateStatus::Done) return std::move(bare.data);
  std::string& longer = bare.data.size() > wrapped.data.size() ? bare.data : wrapped.data;
  if (longer.empty()) return std::nullopt;
  return std::move(longer);
}

std::string decode_lzw(std::string_view input, bool early_change, size_t limit) {
  // Every string of the table has been written before, so the table only says where.
  struct Written {
    size_t start, size;
  };
  std::vector<Written> strings;
  std::optional<Written> previous;
  std::string out;
  for (BitReader bits(input); out.size() < limit;) {
    const int width = std::bit_width(LZW_FIRST_STRING + strings.size() + (early_change ? 1 : 0));
    const size_t code =
        bits.read(std::clamp(width, LZW_MIN_WIDTH, LZW_MAX_WIDTH)).value_or(LZW_END);
    if (code == LZW_END) break;
    if (code == LZW_CLEAR) {
      strings.clear();
      previous.reset();
      continue;
    }
    // The new string ends with the first byte that this code is about to write.
    if (previous && LZW_FIRST_STRING + strings.size() < LZW_TABLE_SIZE) {
      strings.push_back({previous->start, previous->size + 1});
    }
    if (code >= LZW_FIRST_STRING + strings.size()) break;
    const size_t start = out.size();
    if (code < LZW_CLEAR) {
      out += static_cast<char>(code);
    } else {
      const Written string = strings[code - LZW_FIRST_STRING];
      append_written(out, string.start, string.size);
    }
    previous = {start, out.size() - start};
  }
  return capped(std::move(out), limit);
}

std::string decode_ascii85(std::string_view input, size_t limit) {
  if (input.starts_with("<~")) input.remove_prefix(2);
  std::string out;
  uint32_t value = 0;
  int digits = 0;
  for (const char c : input) {
    if (c == '~' || out.size() >= limit) break;
    if (c == 'z' && digits == 0) out.append(4, '\0');
    if (c < '!' || c > 'u') continue;
    value = value * 85 + (c - '!');
    if (++digits < 5) continue;
    append_ascii85_group(out, value, digits);
    value = digits = 0;
  }
  append_ascii85_group(out, value, digits);
  return capped(std::move(out), limit);
}

std::string decode_ascii_hex(std::string_view input, size_t limit) {
  std::string out;
  decode_hex(input.substr(0, input.find('>')), out);
  return capped(std::move(out), limit);
}

std::string decode_run_length(std::string_view input, size_t limit) {
  constexpr size_t END = 128;
  std::string out;
  for (size_t at = 0; at + 1 < input.size() && out.size() < limit;) {
    const size_t length = static_cast<uint8_t>(input[at++]);
    if (length == END) break;
    if (length < END) {
      out.append(input.substr(at, length + 1));
      at += length + 1;
    } else {
      out.append(257 - length, input[at++]);
    }
  }
  return capped(std::move(out), limit);
}

std::string apply_predictor(std::string data, const FilterParams& params) {
  if (params.predictor < FIRST_PNG_PREDICTOR) return data;
  const size_t pixel_bits = std::clamp<int64_t>(params.colors, 1, 32) *
                            std::clamp<int64_t>(params.bits_per_component, 1, 16);
  const size_t row_size = (std::clamp<int64_t>(params.columns, 1, 1 << 20) * pixel_bits + 7) / 8;
  const size_t pixel_size = (pixel_bits + 7) / 8;

  std::string out;
  out.reserve(data.size());
  const auto back = [&](size_t distance) {
    return static_cast<uint8_t>(out[out.size() - distance]);
  };
  for (size_t at = 0; at < data.size(); at += 1 + row_size) {
    const std::string_view row = std::string_view(data).substr(at + 1, row_size);
    for (size_t i = 0; i < row.size(); ++i) {
      const bool has_left = i >= pixel_size, has_up = at > 0;
      const int predicted =
          predict(data[at], has_left ? back(pixel_size) : 0, has_up ? back(row_size) : 0,
                  has_left && has_up ? back(row_size + pixel_size) : 0);
      out += static_cast<char>(row[i] + predicted);
    }
  }
  return out;
}

}  // namespace ruze::content::pdf
