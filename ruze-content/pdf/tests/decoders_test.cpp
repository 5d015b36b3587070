// The stream decoders on data made for them: what each gives, where it stops.

#include <gmock/gmock.h>

#include <algorithm>
#include <bit>
#include <map>
#include <string>
#include <vector>

#include "ruze-content/pdf/decoders.h"

namespace ruze::content::pdf {
namespace {

constexpr size_t FIRST_STRING = 258, TABLE_SIZE = 4096;

// Codes written as the decoder reads them: most significant bit first, as wide as the table then
// needs, one code earlier with early change.
std::string pack_lzw(const std::vector<size_t>& codes, bool early_change) {
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    // Before the i-th code the table holds one string for each code after the first.
    const size_t strings = i == 0 ? 0 : std::min(i - 1, TABLE_SIZE - FIRST_STRING);
    const size_t next = FIRST_STRING + strings + (early_change ? 1 : 0);
    const int width = std::clamp(static_cast<int>(std::bit_width(next)), 9, 12);
    buffer = buffer << width | static_cast<uint32_t>(codes[i]);
    for (bits += width; bits >= 8; bits -= 8) out += static_cast<char>(buffer >> (bits - 8));
    buffer &= (1U << bits) - 1;
  }
  if (bits > 0) out += static_cast<char>(buffer << (8 - bits));
  return out;
}

// The plain encoder, which never clears its table.
std::string encode_lzw(std::string_view text, bool early_change) {
  std::map<std::string, size_t, std::less<>> table;
  for (size_t byte = 0; byte < 256; ++byte) table[std::string(1, static_cast<char>(byte))] = byte;
  std::vector<size_t> codes;
  std::string current;
  for (const char byte : text) {
    if (table.contains(current + byte)) {
      current += byte;
      continue;
    }
    codes.push_back(table.at(current));
    if (FIRST_STRING + table.size() - 256 < TABLE_SIZE)
      table[current + byte] = FIRST_STRING + table.size() - 256;
    current = std::string(1, byte);
  }
  if (!current.empty()) codes.push_back(table.at(current));
  return pack_lzw(codes, early_change);
}

TEST(PdfDecoders, LzwGivesWhatWasEncoded) {
  std::string words;
  for (int i = 0; i < 3000; ++i) words += "to be or not to be " + std::to_string(i % 97) + " ";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a few repeats", "TOBEORNOTTOBEORTOBEORNOT"},
      // Each code stands for the string just added: it ends with its own first byte.
      {"a run of one byte", std::string(100'000, 'x')},
      {"a run of two bytes", std::string(50'000, 'a') + std::string(50'000, 'b')},
      {"more strings than the table holds", words},
  };
  for (const Case& c : cases) {
    for (const bool early_change : {true, false}) {
      EXPECT_EQ(decode_lzw(encode_lzw(c.text, early_change), early_change), c.text)
          << c.what << ", early change " << early_change;
    }
  }
}

TEST(PdfDecoders, LzwStopsAtTheLimitAndAtTheEndCode) {
  const std::string run = encode_lzw(std::string(1'000'000, 'x'), true);
  EXPECT_EQ(decode_lzw(run, true, 1000), std::string(1000, 'x'));
  // A clear code starts the table again, and the end code ends the data before what follows it.
  const std::string cleared = pack_lzw({'a', 'b', 258, 256, 'c', 'd', 258, 257, 'e'}, true);
  EXPECT_EQ(decode_lzw(cleared, true), "ababcdcd");
}

TEST(PdfDecoders, RunLengthGivesRunsAndCopies) {
  EXPECT_EQ(decode_run_length("\xFF"
                              "A\x02"
                              "BCD\x80"
                              "EF"),
            "AABCD");
  const std::string bomb = [] {
    std::string pairs;
    for (int i = 0; i < 10'000; ++i) pairs += "\x81 ";
    return pairs;
  }();
  EXPECT_EQ(decode_run_length(bomb), std::string(1'280'000, ' '));
  EXPECT_EQ(decode_run_length(bomb, 1000), std::string(1000, ' '));
}

}  // namespace
}  // namespace ruze::content::pdf
