// Character references.
#include <algorithm>
#include <optional>
#include <span>

#include "ruze-base/utf.h"
#include "ruze-content/extract/markup.h"
#include "ruze-content/extract/numbers.h"

namespace ruze::content::text {
namespace {

constexpr size_t MAX_NAME_SIZE = 11;

struct Entity {
  std::string_view name;
  char32_t character;
};

constexpr Entity XML_ENTITIES[] = {
    {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'},
};
constexpr Entity HTML_ENTITIES[] = {
    {"nbsp", 0x00A0},   {"shy", 0x00AD},    {"deg", 0x00B0},    {"reg", 0x00AE},
    {"copy", 0x00A9},   {"trade", 0x2122},  {"euro", 0x20AC},   {"sect", 0x00A7},
    {"times", 0x00D7},  {"middot", 0x00B7}, {"bull", 0x2022},   {"hellip", 0x2026},
    {"mdash", 0x2014},  {"ndash", 0x2013},  {"laquo", 0x00AB},  {"raquo", 0x00BB},
    {"bdquo", 0x201E},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"lsquo", 0x2018},
    {"rsquo", 0x2019},  {"Auml", 0x00C4},   {"Ouml", 0x00D6},   {"Uuml", 0x00DC},
    {"auml", 0x00E4},   {"ouml", 0x00F6},   {"uuml", 0x00FC},   {"szlig", 0x00DF},
    {"eacute", 0x00E9}, {"Scaron", 0x0160}, {"scaron", 0x0161}, {"Zcaron", 0x017D},
    {"zcaron", 0x017E},
};

std::optional<char32_t> find_entity(std::span<const Entity> entities, std::string_view name) {
  const auto found = std::ranges::find(entities, name, &Entity::name);
  if (found == entities.end()) return std::nullopt;
  return found->character;
}

std::optional<char32_t> character_named(std::string_view name, Markup markup) {
  if (name.starts_with("#x") || name.starts_with("#X")) {
    return parse_unsigned<uint32_t>(name.substr(2), 16);
  }
  if (name.starts_with('#')) return parse_unsigned<uint32_t>(name.substr(1));
  const auto character = find_entity(XML_ENTITIES, name);
  return character || markup == Markup::Xml ? character : find_entity(HTML_ENTITIES, name);
}

constexpr bool is_unprintable(char32_t c) { return c < ' ' && c != '\t' && c != '\n' && c != '\r'; }

}  // namespace

void decode_entities(std::string_view text, Markup markup, std::string& out) {
  for (size_t at = 0; (at = text.find('&')) != std::string_view::npos;) {
    out.append(text.substr(0, at));
    text.remove_prefix(at + 1);
    const size_t end = text.substr(0, MAX_NAME_SIZE + 1).find(';');
    const auto character =
        end == std::string_view::npos ? std::nullopt : character_named(text.substr(0, end), markup);
    if (!character) {
      out += '&';
      continue;
    }
    append_utf8(out, is_unprintable(*character) ? U' ' : *character);
    text.remove_prefix(end + 1);
  }
  out.append(text);
}

}  // namespace ruze::content::text
