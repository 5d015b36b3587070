/*
 * Runs tables of texts through the JSON reader and writer and compares whole strings. One table
 * fixes the form in which parsed values are written back, another the escaping of raw texts, and a
 * third the wording and position of parse errors. The rows do not depend on one another.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "ruze-base/json/reader.h"
#include "ruze-base/json/writer.h"
#include "tests/support/expect.h"

namespace ruze::json {
namespace {

TEST(Json, ValuesComeBackInTheirCanonicalForm) {
  // Of a repeated key the later value stays, and keys come out sorted. Numbers change to exponent
  // form between 0.00001 and 1e-6, and again at 1e16. The largest unsigned 64-bit integer,
  // 18446744073709551615, stays exact, while one more is read as a double and loses digits.
  const std::pair<std::string, std::string> cases[] = {
      {R"( {"b": [1, -2, {}], "a": null, "b": [true, []]} )", R"({"a":null,"b":[true,[]]})"},
      {R"("\u017e\ud83d\ude00\/\"\\\b\t\n\f\r\u001F\u0000")",
       R"("ž😀/\"\\\b\t\n\f\r\u001f\u0000")"},
      {"[1.50,1e2,280.0,0.00001,0.000001,1.5e-7]", "[1.5,100.0,280.0,0.00001,1e-6,1.5e-7]"},
      {"[9999999999999998.0,1E+16,-1.25e300]", "[9999999999999998.0,1e16,-1.25e300]"},
      {"[-0,1e-999,0e99999999999999999999]", "[-0.0,0.0,0.0]"},
      {"[18446744073709551615,18446744073709551616,-9223372036854775808]",
       "[18446744073709551615,1.8446744073709552e19,-9223372036854775808]"},
  };
  for (const auto& [text, canonical] : cases) EXPECT_EQ(to_text(test::ok(parse(text))), canonical);
  // JSON has no way to write an infinity.
  EXPECT_EQ(to_text(INFINITY), "null");
  EXPECT_EQ(to_text("a\xFF"), "\"a�\"");
}

TEST(Json, TextsAreEscapedWhereverTheirSpecialBytesFall) {
  // The last two rows put special bytes at offsets 10, 19 and 31, and at 16 and 17, so that long
  // plain runs lie before, between and after them.
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain name.txt", R"("plain name.txt")"},
      {"\"a\\b\x01\x7F/c\x1F", "\"\\\"a\\\\b\\u0001\x7F/c\\u001f\""},
      {"ž\tąč\"€\n😀", R"("ž\tąč\"€\n😀")"},
      {"C:\\x\xE2\x82\x01\"", R"("C:\\x�\u0001\"")"},
      {"\xC0\x80\\\xED\xA0\x80ž", R"("��\\���ž")"},
      {"ž\xF0\x9F\x98", R"("ž�")"},
      {"0123456789\"abcdefgh\\ijklmnopqrs\x1Ftuvwxyz_ž",
       R"("0123456789\"abcdefgh\\ijklmnopqrs\u001ftuvwxyz_ž")"},
      {"0123456789abcdef\xFF\"0123456789", R"("0123456789abcdef�\"0123456789")"},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(to_text(text), json) << json;
}

TEST(Json, EveryFaultHasItsMessageAndPosition) {
  // Columns count bytes, not characters: in the row with the note, the first slash is the ninth
  // byte of its line because `ž` takes two. A line break starts the next line at column 0, which
  // is where the unfinished list ends.
  const std::pair<std::string, std::string> cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1\n", "EOF while parsing a list at line 2 column 0"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {R"("ab)", "EOF while parsing a string at line 1 column 3"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\n\"ž\": 1 // note\n}", "expected `,` or `}` at line 2 column 9"},
      {"[trve]", "expected ident at line 1 column 4"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"[1.]", "invalid number at line 1 column 4"},
      {"1e999", "number out of range at line 1 column 5"},
      {"\"\xFF\"", "invalid unicode code point at line 1 column 3"},
      {"\"\t\"",
       R"(control character (\u0000-\u001F) found while parsing a string at line 1 column 2)"},
      {"{'a': 1}", "key must be a string at line 1 column 2"},
      {R"("\ud83d\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {R"("\ud83d")", "unexpected end of hex escape at line 1 column 8"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {"{} x", "trailing characters at line 1 column 4"},
      {std::string(100'000, '['), "recursion limit exceeded at line 1 column 128"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(test::error_of(parse(text)), message);
  // The row of 100,000 brackets fails at the 128th, so 127 levels must still parse.
  EXPECT_TRUE(parse(std::string(127, '[') + std::string(127, ']')));
}

}  // namespace
}  // namespace ruze::json
