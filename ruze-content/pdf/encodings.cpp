#include "ruze-content/pdf/encodings.h"

#include <algorithm>

#include "ruze-base/ascii.h"
#include "ruze-base/utf.h"
#include "ruze-content/extract/encoding.h"
#include "ruze-content/extract/numbers.h"

namespace ruze::content::pdf {
namespace {

// From 0x80 on.
constexpr char16_t MAC_ROMAN[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

struct Glyph {
  std::string_view name;
  char32_t character;
};

template <size_t Size>
constexpr std::array<Glyph, Size> sorted_by_name(std::array<Glyph, Size> glyphs) {
  std::ranges::sort(glyphs, {}, &Glyph::name);
  return glyphs;
}

// clang-format off
constexpr auto GLYPHS = sorted_by_name(std::to_array<Glyph>({
    {"nbspace", 0x0020}, {"nonbreakingspace", 0x0020}, {"space", 0x0020}, {"exclam", 0x0021},
    {"quotedbl", 0x0022}, {"numbersign", 0x0023}, {"dollar", 0x0024}, {"percent", 0x0025},
    {"ampersand", 0x0026}, {"quotesingle", 0x0027}, {"parenleft", 0x0028}, {"parenright", 0x0029},
    {"asterisk", 0x002A}, {"plus", 0x002B}, {"comma", 0x002C}, {"hyphen", 0x002D},
    {"period", 0x002E}, {"slash", 0x002F}, {"zero", 0x0030}, {"one", 0x0031}, {"two", 0x0032},
    {"three", 0x0033}, {"four", 0x0034}, {"five", 0x0035}, {"six", 0x0036}, {"seven", 0x0037},
    {"eight", 0x0038}, {"nine", 0x0039}, {"colon", 0x003A}, {"semicolon", 0x003B}, {"less", 0x003C},
    {"equal", 0x003D}, {"greater", 0x003E}, {"question", 0x003F}, {"at", 0x0040},
    {"bracketleft", 0x005B}, {"backslash", 0x005C}, {"bracketright", 0x005D},
    {"asciicircum", 0x005E}, {"underscore", 0x005F}, {"grave", 0x0060}, {"braceleft", 0x007B},
    {"bar", 0x007C}, {"braceright", 0x007D}, {"asciitilde", 0x007E}, {"exclamdown", 0x00A1},
    {"cent", 0x00A2}, {"sterling", 0x00A3}, {"currency", 0x00A4}, {"yen", 0x00A5},
    {"brokenbar", 0x00A6}, {"section", 0x00A7}, {"dieresis", 0x00A8}, {"copyright", 0x00A9},
    {"ordfeminine", 0x00AA}, {"guillemotleft", 0x00AB}, {"logicalnot", 0x00AC},
    {"registered", 0x00AE}, {"macron", 0x00AF}, {"degree", 0x00B0}, {"plusminus", 0x00B1},
    {"twosuperior", 0x00B2}, {"threesuperior", 0x00B3}, {"acute", 0x00B4}, {"mu", 0x00B5},
    {"paragraph", 0x00B6}, {"periodcentered", 0x00B7}, {"cedilla", 0x00B8}, {"onesuperior", 0x00B9},
    {"ordmasculine", 0x00BA}, {"guillemotright", 0x00BB}, {"onequarter", 0x00BC},
    {"onehalf", 0x00BD}, {"threequarters", 0x00BE}, {"questiondown", 0x00BF}, {"Agrave", 0x00C0},
    {"Aacute", 0x00C1}, {"Acircumflex", 0x00C2}, {"Atilde", 0x00C3}, {"Adieresis", 0x00C4},
    {"Aring", 0x00C5}, {"AE", 0x00C6}, {"Ccedilla", 0x00C7}, {"Egrave", 0x00C8}, {"Eacute", 0x00C9},
    {"Ecircumflex", 0x00CA}, {"Edieresis", 0x00CB}, {"Igrave", 0x00CC}, {"Iacute", 0x00CD},
    {"Icircumflex", 0x00CE}, {"Idieresis", 0x00CF}, {"Eth", 0x00D0}, {"Ntilde", 0x00D1},
    {"Ograve", 0x00D2}, {"Oacute", 0x00D3}, {"Ocircumflex", 0x00D4}, {"Otilde", 0x00D5},
    {"Odieresis", 0x00D6}, {"multiply", 0x00D7}, {"Oslash", 0x00D8}, {"Ugrave", 0x00D9},
    {"Uacute", 0x00DA}, {"Ucircumflex", 0x00DB}, {"Udieresis", 0x00DC}, {"Yacute", 0x00DD},
    {"Thorn", 0x00DE}, {"germandbls", 0x00DF}, {"agrave", 0x00E0}, {"aacute", 0x00E1},
    {"acircumflex", 0x00E2}, {"atilde", 0x00E3}, {"adieresis", 0x00E4}, {"aring", 0x00E5},
    {"ae", 0x00E6}, {"ccedilla", 0x00E7}, {"egrave", 0x00E8}, {"eacute", 0x00E9},
    {"ecircumflex", 0x00EA}, {"edieresis", 0x00EB}, {"igrave", 0x00EC}, {"iacute", 0x00ED},
    {"icircumflex", 0x00EE}, {"idieresis", 0x00EF}, {"eth", 0x00F0}, {"ntilde", 0x00F1},
    {"ograve", 0x00F2}, {"oacute", 0x00F3}, {"ocircumflex", 0x00F4}, {"otilde", 0x00F5},
    {"odieresis", 0x00F6}, {"divide", 0x00F7}, {"oslash", 0x00F8}, {"ugrave", 0x00F9},
    {"uacute", 0x00FA}, {"ucircumflex", 0x00FB}, {"udieresis", 0x00FC}, {"yacute", 0x00FD},
    {"thorn", 0x00FE}, {"ydieresis", 0x00FF}, {"Amacron", 0x0100}, {"amacron", 0x0101},
    {"Aogonek", 0x0104}, {"aogonek", 0x0105}, {"Cacute", 0x0106}, {"cacute", 0x0107},
    {"Ccaron", 0x010C}, {"ccaron", 0x010D}, {"Emacron", 0x0112}, {"emacron", 0x0113},
    {"Edot", 0x0116}, {"Edotaccent", 0x0116}, {"edot", 0x0117}, {"edotaccent", 0x0117},
    {"Eogonek", 0x0118}, {"eogonek", 0x0119}, {"Gcommaaccent", 0x0122}, {"gcommaaccent", 0x0123},
    {"Imacron", 0x012A}, {"imacron", 0x012B}, {"Iogonek", 0x012E}, {"iogonek", 0x012F},
    {"dotlessi", 0x0131}, {"Kcommaaccent", 0x0136}, {"kcommaaccent", 0x0137},
    {"Lcommaaccent", 0x013B}, {"lcommaaccent", 0x013C}, {"Lslash", 0x0141}, {"lslash", 0x0142},
    {"Nacute", 0x0143}, {"nacute", 0x0144}, {"Ncommaaccent", 0x0145}, {"ncommaaccent", 0x0146},
    {"Omacron", 0x014C}, {"omacron", 0x014D}, {"OE", 0x0152}, {"oe", 0x0153}, {"Sacute", 0x015A},
    {"sacute", 0x015B}, {"Scaron", 0x0160}, {"scaron", 0x0161}, {"Umacron", 0x016A},
    {"umacron", 0x016B}, {"Uogonek", 0x0172}, {"uogonek", 0x0173}, {"Ydieresis", 0x0178},
    {"Zacute", 0x0179}, {"zacute", 0x017A}, {"Zdotaccent", 0x017B}, {"zdotaccent", 0x017C},
    {"Zcaron", 0x017D}, {"zcaron", 0x017E}, {"florin", 0x0192}, {"circumflex", 0x02C6},
    {"caron", 0x02C7}, {"breve", 0x02D8}, {"dotaccent", 0x02D9}, {"ring", 0x02DA},
    {"ogonek", 0x02DB}, {"tilde", 0x02DC}, {"hungarumlaut", 0x02DD}, {"endash", 0x2013},
    {"emdash", 0x2014}, {"quoteleft", 0x2018}, {"quoteright", 0x2019}, {"quotesinglbase", 0x201A},
    {"quotedblleft", 0x201C}, {"quotedblright", 0x201D}, {"quotedblbase", 0x201E},
    {"dagger", 0x2020}, {"daggerdbl", 0x2021}, {"bullet", 0x2022}, {"ellipsis", 0x2026},
    {"perthousand", 0x2030}, {"guilsinglleft", 0x2039}, {"guilsinglright", 0x203A},
    {"fraction", 0x2044}, {"Euro", 0x20AC}, {"trademark", 0x2122}, {"minus", 0x2212},
    {"ff", 0xFB00}, {"fi", 0xFB01}, {"fl", 0xFB02}, {"ffi", 0xFB03}, {"ffl", 0xFB04},
}));
// clang-format on

CodeTable ascii_table() {
  CodeTable table{};
  for (char32_t code = ' '; code <= '~'; ++code) table[code] = code;
  return table;
}

CodeTable mac_table() {
  CodeTable table = ascii_table();
  std::ranges::copy(MAC_ROMAN, table.begin() + 0x80);
  return table;
}

std::optional<char32_t> character_of_hex(std::string_view digits) {
  const auto value = parse_unsigned<uint32_t>(digits, 16);
  return value ? character_of_value(*value) : std::nullopt;
}

}  // namespace

CodeTable windows_table() {
  CodeTable table = ascii_table();
  for (char32_t code = 0x80; code <= 0xFF; ++code) {
    const char32_t character = text::decode_codepage_byte(text::CodePage::Western, code);
    const bool unassigned = code < 0xA0 && character == code;
    if (!unassigned) table[code] = character;
  }
  return table;
}

std::optional<CodeTable> base_encoding(std::string_view name) {
  if (name == "WinAnsiEncoding" || name == "StandardEncoding" || name == "PDFDocEncoding") {
    return windows_table();
  }
  if (name == "MacRomanEncoding" || name == "MacExpertEncoding") return mac_table();
  return std::nullopt;
}

std::optional<char32_t> character_of_value(uint32_t value) {
  if (value > 0x10FFFF || is_high_surrogate(value) || is_low_surrogate(value)) return std::nullopt;
  return value;
}

std::optional<char32_t> glyph_name_to_char(std::string_view name) {
  if (!is_valid_utf8(name)) return std::nullopt;
  name = name.substr(0, name.find('.'));  // "a.sc" is a form of "a"
  if (name.size() == 1 && ascii::is_letter(name[0])) return name[0];
  const auto* glyph = std::ranges::lower_bound(GLYPHS, name, {}, &Glyph::name);
  if (glyph != GLYPHS.end() && glyph->name == name) return glyph->character;
  if (name.starts_with("uni") && name.size() >= 7) return character_of_hex(name.substr(3, 4));
  if (name.starts_with('u') && name.size() >= 5 && name.size() <= 7) {
    return character_of_hex(name.substr(1));
  }
  return std::nullopt;
}

}  // namespace ruze::content::pdf
