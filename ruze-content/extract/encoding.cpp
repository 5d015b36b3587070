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
// What one byte of Windows-1257 or one unit of UTF-16 can take in UTF-8. Large strings are reserved
// for the most: pages that are never written take no memory, and the string is never copied as it
// grows.
constexpr size_t MAX_UTF8_PER_UNIT = 3;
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

std::string from_utf16(std::string_view bytes, ByteOrder order) {
  std::string out;
  out.reserve(bytes.size() / 2 * MAX_UTF8_PER_UNIT);
  decode_utf16(bytes, order, out);
  return out;
}

std::string from_baltic(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * MAX_UTF8_PER_UNIT);
  for (const char byte : bytes) append_utf8(out, decode_codepage_byte(CodePage::Baltic, byte));
  return out;
}

}  // namespace

std::string decode_text(std::string_view bytes) {
  if (bytes.starts_with(UTF8_BOM)) return utf8_lossy(bytes.substr(UTF8_BOM.size()));
  if (bytes.starts_with("\xFF\xFE")) return from_utf16(bytes.substr(2), ByteOrder::Little);
  if (bytes.starts_with("\xFE\xFF")) return from_utf16(bytes.substr(2), ByteOrder::Big);
  if (const auto order = guess_utf16(bytes)) return from_utf16(bytes, *order);

  const Utf8Census census = count_utf8(bytes);
  if (census.invalid == (census.cut_tail > 0 ? 1 : 0)) {
    return std::string(bytes.substr(0, bytes.size() - census.cut_tail));
  }
  if (census.non_ascii >= CHARACTERS_PER_FAULT * census.invalid) return utf8_lossy(bytes);
  return from_baltic(bytes);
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
