#include "ruze-content/extract/xml.h"

#include <algorithm>

#include "ruze-base/strings.h"
#include "ruze-base/utf.h"
#include "ruze-content/extract/limits.h"
#include "ruze-content/extract/markup.h"
#include "ruze-content/extract/markup_syntax.h"

namespace ruze::content::xml {
namespace {

using namespace markup;
using Kind = XmlEvent::Kind;

XmlEvent tag_event(std::string_view tag) {
  if (tag.starts_with('/')) {
    return {Kind::EndTag, strip_trailing(strip_leading(tag.substr(1), SPACES), SPACES)};
  }
  const bool self_closing = tag.ends_with('/');
  if (self_closing) tag.remove_suffix(1);
  const std::string_view name = take_word(tag);
  return {Kind::StartTag, name, tag, self_closing};
}

std::string_view take_value(std::string_view& rest) {
  const std::string_view quote = rest.substr(0, 1);
  return quote == "\"" || quote == "'" ? take_section(rest, quote, quote) : take_word(rest);
}

void append_decoded(std::string_view bytes, std::string& out) {
  text::decode_entities(utf8_lossy(bytes), text::Markup::Xml, out);
}

}  // namespace

XmlEvent next_event(XmlReader& reader) {
  for (std::string_view& rest = reader.rest; !rest.empty();) {
    if (!rest.starts_with('<')) return {.kind = Kind::Text, .content = take_text(rest)};
    if (rest.starts_with("<?")) {
      take_section(rest, "<?", "?>");
    } else if (!rest.starts_with("<!")) {
      return tag_event(take_tag(rest));
    } else if (rest.starts_with(CDATA_START)) {
      return {.kind = Kind::CData, .content = take_cdata(rest)};
    } else if (rest.starts_with(COMMENT_START)) {
      skip_comment(rest);
    } else if (starts_doctype(rest)) {
      take_doctype(rest);
    } else {
      take_section(rest, "<!", ">");
    }
  }
  return {};
}

std::optional<std::string> attr_value(std::string_view attributes, char wanted) {
  const auto more = [&] { return !(attributes = strip_leading(attributes, SPACES)).empty(); };
  while (more()) {
    const std::string_view name = take_word(attributes, "=");
    if (!more() || !attributes.starts_with('=')) continue;
    attributes.remove_prefix(1);
    if (!more()) break;
    const std::string_view value = take_value(attributes);
    if (local_name(name) != std::string_view(&wanted, 1)) continue;
    std::string decoded;
    append_decoded(value, decoded);
    return decoded;
  }
  return std::nullopt;
}

void append_character_data(const XmlEvent& event, std::string& out) {
  // What lies beyond would be cut off again, and a small part can inflate to one huge text.
  const std::string_view content =
      text_within(event.content, MAX_TEXT_SIZE - std::min(out.size(), MAX_TEXT_SIZE));
  if (event.kind == Kind::Text) return append_decoded(content, out);
  out += utf8_lossy(content);
}

}  // namespace ruze::content::xml
