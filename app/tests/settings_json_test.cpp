#include "app/settings/settings_json.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "ruze-base/json/reader.h"
#include "tests/support/expect.h"

namespace ruze::app {
namespace {

using test::error_of;
using test::ok;

Result<Settings> from_page(std::string_view text) {
  return settings_from_json_value(ok(json::parse(text)));
}

TEST(SettingsJson, TheDefaultRecordHasItsExactText) {
  EXPECT_EQ(settings_to_json_text(Settings()), R"({
  "drives": {},
  "exclude": [],
  "show_hidden": false,
  "scope_groups": [],
  "smb": [],
  "content": {
    "enabled": false,
    "folders": [],
    "extensions": [
      "pdf",
      "docx",
      "xlsx",
      "pptx",
      "odt",
      "ods",
      "txt",
      "md",
      "csv",
      "rtf"
    ],
    "max_file_mb": 50
  },
  "hotkey": "Ctrl+Alt+Space",
  "theme": "system",
  "columns": {
    "created": 140.0,
    "modified": 140.0,
    "name": 280.0,
    "path": 420.0,
    "size": 90.0,
    "type": 90.0
  },
  "history": [],
  "minimize_to_tray": false,
  "auto_update": true
})");
  EXPECT_EQ(ok(settings_from_json_text(" {} ")), Settings());
}

TEST(SettingsJson, GivenMembersReplaceDefaultsAndUnknownOnesSurvive) {
  constexpr std::string_view GIVEN = R"({
    "zeta": 1, "Theme": {"b": 1.50, "a": [null, "\u017e"]}, "zeta": -2,
    "drives": {"D": true, "C": true, "C": false}, "columns": {"name": 300},
    "scope_groups": [["Work", ["D:\\Work"]], {"name": "Tuščia", "colour": "red"}],
    "smb": [{"path": "\\\\nas\\docs"}], "content": {"extensions": []}})";
  const Settings settings = ok(settings_from_json_text(GIVEN));
  EXPECT_EQ(settings_to_json_value(settings),
            R"({"drives":{"C":false,"D":true},"exclude":[],"show_hidden":false,"scope_groups":)"
            R"([{"name":"Work","folders":["D:\\Work"]},{"name":"Tuščia","folders":[]}],"smb":)"
            R"([{"path":"\\\\nas\\docs","enabled":true,"rescan_minutes":60,"content":false}],)"
            R"("content":{"enabled":false,"folders":[],"extensions":[],"max_file_mb":50},)"
            R"("hotkey":"Ctrl+Alt+Space","theme":"system","columns":{"name":300.0},"history":[],)"
            R"("minimize_to_tray":false,"auto_update":true,"Theme":{"a":[null,"ž"],"b":1.5},)"
            R"("zeta":-2})");
  EXPECT_EQ(ok(settings_from_json_text(settings_to_json_text(settings))), settings);
  EXPECT_EQ(ok(from_page(GIVEN)), settings);
}

TEST(SettingsJson, MisfitsAreNamedInTheFileAndOnThePage) {
  const struct {
    std::string text, message;
    int column;
  } cases[] = {
      {"[]", "invalid type: sequence, expected struct Settings", 1},
      {"null", "invalid type: null, expected struct Settings", 4},
      {R"({"show_hidden":null})", "invalid type: null, expected a boolean", 19},
      {R"({"theme":1})", "invalid type: integer `1`, expected a string", 10},
      {R"({"exclude":"C:"})", R"(invalid type: string "C:", expected a sequence)", 15},
      {R"({"history":[{}]})", "invalid type: map, expected a string", 13},
      {R"({"drives":2.5})", "invalid type: floating point `2.5`, expected a map", 13},
      {R"({"columns":{"a":true}})", "invalid type: boolean `true`, expected f64", 20},
      {R"({"content":0})", "invalid type: integer `0`, expected struct ContentSettings", 12},
      {R"({"scope_groups":[0]})", "invalid type: integer `0`, expected struct ScopeGroup", 18},
      {R"({"smb":[0]})", "invalid type: integer `0`, expected struct SmbShare", 9},
      {R"({"smb":[["",true,-1]]})", "invalid value: integer `-1`, expected u32", 19},
      {R"({"smb":[["",true,4294967296]]})", "invalid value: integer `4294967296`, expected u32",
       27},
      {R"({"smb":[["",true,6e1]]})", "invalid type: floating point `60.0`, expected u32", 20},
      {R"({"content":{"max_file_mb":-1}})", "invalid value: integer `-1`, expected u64", 28},
  };
  for (const auto& [text, message, column] : cases) {
    EXPECT_EQ(error_of(settings_from_json_text("\n" + text)),
              fmt::format("{} at line 2 column {}", message, column));
    EXPECT_EQ(error_of(from_page(text)), message);
  }
}

TEST(SettingsJson, FaultsOfJsonItselfAreNamedWhereTheyAre) {
  const std::string deep = R"({"x":)" + std::string(127, '[');
  const struct {
    std::string text, message;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {" \n\t", "EOF while parsing a value at line 2 column 1"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"// note\n{}", "expected value at line 1 column 1"},
      {"{} x", "trailing characters at line 1 column 4"},
      {R"({"theme":"a")", "EOF while parsing an object at line 1 column 12"},
      {R"({"theme":"a",})", "trailing comma at line 1 column 14"},
      {R"({"history":["a",]})", "trailing comma at line 1 column 17"},
      {R"({"theme" "a"})", "expected `:` at line 1 column 10"},
      {R"({"history":["a" "b"]})", "expected `,` or `]` at line 1 column 17"},
      {R"({'theme':1})", "key must be a string at line 1 column 2"},
      {R"({"show_hidden":tru})", "expected ident at line 1 column 19"},
      {"{\"theme\":\"a\x01\"}",
       R"(control character (\u0000-\u001F) found while parsing a string at line 1 column 12)"},
      {R"({"theme":"\q"})", "invalid escape at line 1 column 12"},
      {R"({"theme":"\ud800"})", "unexpected end of hex escape at line 1 column 17"},
      {R"({"theme":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 16"},
      {"{\"theme\":\"\xFF\"}", "invalid unicode code point at line 1 column 12"},
      {R"({"theme":01})", "invalid number at line 1 column 11"},
      {R"({"columns":{"a":1e400}})", "number out of range at line 1 column 21"},
      {deep, "recursion limit exceeded at line 1 column 132"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_EQ(error_of(settings_from_json_text(text)), message) << text;
  }
  // One level less is allowed.
  EXPECT_TRUE(
      settings_from_json_text(R"({"x":)" + std::string(126, '[') + std::string(126, ']') + "}"));
}

TEST(SettingsJson, TheFileAndThePageDifferInOrderRepeatsAndSurplus) {
  constexpr std::string_view TWO_WRONG = R"({"theme":1,"drives":2})";
  EXPECT_THAT(error_of(settings_from_json_text(TWO_WRONG)), testing::HasSubstr("a string"));
  EXPECT_THAT(error_of(from_page(TWO_WRONG)), testing::HasSubstr("a map"));

  constexpr std::string_view REPEATED = R"({"theme":"a","theme":"b"})";
  EXPECT_EQ(error_of(settings_from_json_text(REPEATED)),
            "duplicate field `theme` at line 1 column 20");
  EXPECT_EQ(ok(from_page(REPEATED)).theme, "b");

  constexpr std::string_view SURPLUS = R"({"scope_groups":[["a",[],1,2]]})";
  EXPECT_EQ(error_of(settings_from_json_text(SURPLUS)), "trailing characters at line 1 column 26");
  EXPECT_EQ(error_of(from_page(SURPLUS)), "invalid length 4, expected fewer elements in array");
}

}  // namespace
}  // namespace ruze::app
