#include "ruze-content/extract/encoding.h"

#include <algorithm>
#include <optional>

#include "ruze-base/utf.h"

namespace ruze::content::text {
namespace {

// From 0x80 on. Beyond its table, Windows-1252 is Latin-1.
constexpr char16_t WINDOWS_1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
constexpr char16_t WINDOWS_1257[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x008A, 0x2039,
    0x008C, 0x00A8, 0x02C7, 0x00B8, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x009A, 0x203A, 0x009C, 0x00AF, 0x02DB, 0x009F, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00D8, 0x00A9, 0x0156, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00C6,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00F8, 0x00B9, 0x0157, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00E6, 0x0104, 0x012E, 0x0100, 0x0106, 0x00C4, 0x00C5, 0x0118, 0x0112,
    0x010C, 0x00C9, 0x0179, 0x0116, 0x0122, 0x0136, 0x012A, 0x013B, 0x0160, 0x0143, 0x0145, 0x00D3,
    0x014C, 0x00D5, 0x00D6, 0x00D7, 0x0172, 0x0141, 0x015A, 0x016A, 0x00DC, 0x017B, 0x017D, 0x00DF,
    0x0105, 0x012F, 0x0101, 0x0107, 0x00E4, 0x00E5, 0x0119, 0x0113, 0x010D, 0x00E9, 0x017A, 0x0117,
    0x0123, 0x0137, 0x012B, 0x013C, 0x0161, 0x0144, 0x0146, 0x00F3, 0x014D, 0x00F5, 0x00F6, 0x00F7,
    0x0173, 0x0142, 0x015B, 0x016B, 0x00FC, 0x017C, 0x017E, 0x02D9,
};

constexpr size_t UTF16_SAMPLE_SIZE = 4096;
// UTF-16 is converted piece by piece, so that a large file is not copied whole on the way.
constexpr size_t UTF16_PIECE_UNITS = 64 * 1024;
// Text with this many UTF-8 characters for each invalid sequence is damaged UTF-8.
constexpr size_t CHARACTERS_PER_FAULT = 8;

// Latin text in UTF-16 has many zero bytes on one side of its pairs and hardly any on the other.
std::optional<ByteOrder> guess_utf16(std::string_view bytes) {
  if (bytes.size() < 4) return std::nullopt;
  const size_t pairs = bytes.substr(0, UTF16_SAMPLE_SIZE).size() / 2;
  size_t zeros[2] = {};
  for (size_t at = 0; at < 2 * pairs; ++at) zeros[at % 2] += bytes[at] == '\0';
  const auto many = [&](size_t count) { return 10 * count >= 3 * pairs; };
  const auto few = [&](size_t count) { return 20 * count < pairs; };
  if (few(zeros[0]) && many(zeros[1])) return ByteOrder::Little;
  if (many(zeros[0]) && few(zeros[1])) return ByteOrder::Big;
  return std::nullopt;
}

struct Utf8Census {
  size_t non_ascii = 0;
  size_t invalid = 0;
  size_t cut_tail = 0;  // the bytes of a character that the end cuts off
};

Utf8Census count_utf8(std::string_view bytes) {
  Utf8Census census;
  for (size_t at = 0; at < bytes.size();) {
    const auto first = static_cast<uint8_t>(bytes[at]);
    if (first < 0x80) {
      ++at;
      continue;
    }
    const DecodedChar found = decode_utf8(bytes, at);
    at += found.size;
    ++(found.valid ? census.non_ascii : census.invalid);
    const bool starts_character = first >= 0xC2 && first <= 0xF4;
    if (!found.valid && starts_character && at == bytes.size()) census.cut_tail = found.size;
  }
  return census;
}

size_t utf8_size(char32_t character) {
  if (character < 0x80) return 1;
  if (character < 0x800) return 2;
  return character < 0x10000 || character > 0x10FFFF ? 3 : 4;  // U+FFFD for what is not Unicode
}

// One character of the input at a time: its value, and the bytes that it took (0 at the end).
template <class NextChar>
std::string decode_within(std::string_view bytes, size_t max_size, NextChar next) {
  // First the size, so that the output is made once: growing, it would be copied, and held twice
  // on the way.
  size_t input = 0, output = 0;
  for (DecodedChar found; (found = next(bytes, input)).size > 0; input += found.size) {
    if (output + utf8_size(found.value) > max_size) break;
    output += utf8_size(found.value);
  }
  std::string out;
  out.reserve(output);
  for (size_t at = 0; at < input;) {
    const DecodedChar found = next(bytes, at);
    append_utf8(out, found.value);
    at += found.size;
  }
  return out;
}

DecodedChar next_lossy(std::string_view bytes, size_t at) {
  if (at >= bytes.size()) return {0, 0, false};
  return decode_utf8(bytes, at);
}

DecodedChar next_baltic(std::string_view bytes, size_t at) {
  if (at >= bytes.size()) return {0, 0, false};
  return {decode_codepage_byte(CodePage::Baltic, static_cast<uint8_t>(bytes[at])), 1, true};
}

// A surrogate without its other half stands for U+FFFD, and the unit after it for itself.
auto next_utf16(ByteOrder order) {
  return [high = order == ByteOrder::Big ? 0U : 1U](std::string_view bytes, size_t at) {
    const auto unit = [&](size_t offset) -> char16_t {
      return static_cast<char16_t>(static_cast<uint8_t>(bytes[offset + high]) << 8 |
                                   static_cast<uint8_t>(bytes[offset + 1 - high]));
    };
    if (at + 2 > bytes.size()) return DecodedChar{0, 0, false};
    const char16_t first = unit(at);
    if (is_high_surrogate(first) && at + 4 <= bytes.size() && is_low_surrogate(unit(at + 2))) {
      const char32_t value = 0x10000 + ((first - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      return DecodedChar{value, 4, true};
    }
    return DecodedChar{first, 2, true};
  };
}

}  // namespace

std::string decode_text(std::string_view bytes, size_t max_size) {
  if (bytes.starts_with(UTF8_BOM)) {
    return decode_within(bytes.substr(UTF8_BOM.size()), max_size, next_lossy);
  }
  if (std::optional<std::string> text = decode_marked_utf16(bytes, max_size)) {
    return std::move(*text);
  }
  if (const auto order = guess_utf16(bytes)) {
    return decode_within(bytes, max_size, next_utf16(*order));
  }

  const Utf8Census census = count_utf8(bytes);
  if (census.invalid == (census.cut_tail > 0 ? 1 : 0)) {
    return std::string(truncate_utf8(bytes.substr(0, bytes.size() - census.cut_tail), max_size));
  }
  if (census.non_ascii >= CHARACTERS_PER_FAULT * census.invalid) {
    return decode_within(bytes, max_size, next_lossy);
  }
  return decode_within(bytes, max_size, next_baltic);
}

std::optional<std::string> decode_marked_utf16(std::string_view bytes, size_t max_size) {
  constexpr std::string_view LITTLE_ENDIAN_MARK = "\xFF\xFE", BIG_ENDIAN_MARK = "\xFE\xFF";
  if (bytes.starts_with(LITTLE_ENDIAN_MARK)) {
    return decode_within(bytes.substr(LITTLE_ENDIAN_MARK.size()), max_size,
                         next_utf16(ByteOrder::Little));
  }
  if (bytes.starts_with(BIG_ENDIAN_MARK)) {
    return decode_within(bytes.substr(BIG_ENDIAN_MARK.size()), max_size,
                         next_utf16(ByteOrder::Big));
  }
  return std::nullopt;
}

void decode_utf16(std::string_view bytes, ByteOrder order, std::string& out) {
  const size_t high = order == ByteOrder::Big ? 0 : 1;
  const size_t count = bytes.size() / 2;
  const auto unit = [&](size_t i) {
    return static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i + high]) << 8 |
                                 static_cast<uint8_t>(bytes[2 * i + 1 - high]));
  };
  std::u16string units;
  for (size_t start = 0; start < count;) {
    size_t end = std::min(start + UTF16_PIECE_UNITS, count);
    // A pair of surrogates stays in one piece.
    if (end < count && is_high_surrogate(unit(end - 1))) --end;
    units.clear();
    for (size_t i = start; i < end; ++i) units += unit(i);
    append_utf8(out, units);
    start = end;
  }
}

char32_t decode_codepage_byte(CodePage page, uint8_t byte) {
  if (byte < 0x80) return byte;
  if (page == CodePage::Baltic) return WINDOWS_1257[byte - 0x80];
  return byte < 0xA0 ? WINDOWS_1252[byte - 0x80] : byte;
}

}  // namespace ruze::content::text
