/*
 * Checks the conversions between UTF-8 and UTF-16, the replacement of broken sequences,
 * lower-casing and the character classes. Valid text must survive a round trip, while each broken
 * sequence must give an exact number of replacement characters.
 */
#include <gmock/gmock.h>

#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"

namespace ruze {
namespace {

TEST(Utf, EveryCharacterSurvivesBothEncodings) {
  std::string text;
  size_t count = 0;
  // Goes one by one past 0x800, where the three-byte forms begin, and then takes every 61st value.
  for (char32_t c = 0; c <= 0x10FFFF; c += c < 0x900 ? 1 : 61) {
    if (is_high_surrogate(c) || is_low_surrogate(c)) continue;
    append_utf8(text, c);
    ASSERT_EQ(decode_utf8_before(text, text.size()).value, c);
    // From 0x10000 on a character needs a surrogate pair, hence two units.
    count += c < 0x10000 ? 1 : 2;
  }
  EXPECT_TRUE(is_valid_utf8(text));
  EXPECT_EQ(to_utf16(text).size(), count);
  EXPECT_EQ(to_utf8(to_utf16(text)), text);
  EXPECT_EQ(to_utf8(u"ž€😀"), "ž€😀");
}

TEST(Utf, InvalidSequencesAreReplacedOneByOne) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\xFFz", "a�z"},       {"\xC0\x80", "��"},           {"\xE2\x82z", "�z"},
      {"\xED\xA0\x80", "���"}, {"\xF4\x90\x80\x80", "����"}, {"ž\xF0\x9F\x98", "ž�"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_FALSE(is_valid_utf8(bytes));
    EXPECT_EQ(utf8_lossy(bytes), text);
  }
  EXPECT_EQ(to_utf8(std::u16string{0xD83D, 'a', 0xDE00, 0xD83D}), "�a��");
  // The length of 11 ends after the `o` of `odd`, half a unit, which must be dropped.
  EXPECT_EQ(utf16le_to_utf8({"\x00\xD8"
                             "A\x00\x41\x01\xE9\x00\x00\xDC"
                             "odd",
                             11}),
            "�AŁé�");
  // The text has 1 + 2 + 3 bytes, so a cut at 5 falls inside the euro sign and moves back to 3.
  EXPECT_EQ(truncate_utf8("až€", 5), "až");
}

TEST(Unicode, LowerCasingIsTheFullMapping) {
  // The sigma in `ΑΣ.Α` is not final because the search for a following letter passes over the
  // full stop; in `ΣΟΣ. Σ` the space ends that search.
  const std::pair<std::string, std::string> cases[] = {
      {"ĄČĘĖĮŠŲŪŽ Az", "ąčęėįšųūž az"},
      {"İ", "i\u0307"},
      {"ΟΔΟΣ ΣΟΣ. Σ", "οδος σος. σ"},
      {"ΑΣ.Α", "ασ.α"},
      {"\u212A𐐀ẞ", "k𐐨ß"},
      {"A\xFF", "a\xFF"},
  };
  for (const auto& [text, lower] : cases) EXPECT_EQ(to_lower(text), lower);
}

TEST(Unicode, ClassesReachBeyondAscii) {
  EXPECT_EQ(trim("\u3000\t\u0085 a\u00A0b \u2003\r\n"), "a\u00A0b");
  EXPECT_FALSE(is_blank("\u200B"));
  for (const char32_t c : std::u32string_view(U"aZ7ž中½Ⅳ")) EXPECT_TRUE(is_alphanumeric(c));
  for (const char32_t c : std::u32string_view(U"_ -€😀")) EXPECT_FALSE(is_alphanumeric(c));
}

}  // namespace
}  // namespace ruze
