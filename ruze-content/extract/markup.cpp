#include "ruze-content/extract/markup.h"

#include <algorithm>

#include "ruze-base/ascii.h"
#include "ruze-content/extract/limits.h"
#include "ruze-content/extract/markup_syntax.h"
#include "ruze-content/extract/text.h"

namespace ruze::content::text {
namespace {

constexpr std::string_view BLOCK_ELEMENTS[] = {
    "p",   "br",    "li",    "tr",     "h1",     "h2",      "h3",      "h4",
    "h5",  "h6",    "ul",    "ol",     "hr",     "dt",      "dd",      "div",
    "pre", "table", "title", "header", "footer", "section", "article", "blockquote",
};

// Skips to behind the closing tag. Nothing before it is markup, whatever it looks like.
void skip_raw_element(std::string_view& rest, std::string_view name) {
  for (size_t at = 0; (at = rest.find("</", at)) != std::string_view::npos; at += 2) {
    if (!ascii::starts_with_ignoring_case(rest.substr(at + 2), name)) continue;
    rest.remove_prefix(at);
    markup::take_tag(rest);
    return;
  }
  rest = {};
}

void read_tag(std::string_view& rest, Markup markup, std::string& out) {
  std::string_view tag =
      markup::starts_doctype(rest) ? markup::take_doctype(rest) : markup::take_tag(rest);
  const bool closing = tag.starts_with('/');
  if (closing) tag.remove_prefix(1);
  const std::string name = ascii::to_lower(markup::local_name(markup::take_word(tag, "/>")));

  if (name == "td" || name == "th") {
    if (closing) out += '\t';
  } else if (markup == Markup::Xml) {
    push_separator(out, ' ');
  } else if (name == "style" || name == "script") {
    if (!closing) skip_raw_element(rest, name);
  } else if (std::ranges::count(BLOCK_ELEMENTS, name) > 0) {
    push_separator(out, '\n');
  }
}

}  // namespace

std::string markup_to_text(std::string_view text, Markup markup) {
  std::string out;
  out.reserve(std::min(text.size(), MAX_TEXT_SIZE) / 2);
  while (!text.empty() && !is_full(out)) {
    if (!text.starts_with('<')) {
      decode_entities(markup::take_text(text, MAX_TEXT_SIZE - out.size()), markup, out);
    } else if (text.starts_with(markup::COMMENT_START)) {
      markup::skip_comment(text);
    } else if (text.starts_with(markup::CDATA_START)) {
      out.append(markup::text_within(markup::take_cdata(text), MAX_TEXT_SIZE - out.size()));
    } else {
      read_tag(text, markup, out);
    }
  }
  cut_to(out, MAX_TEXT_SIZE);
  return out;
}

}  // namespace ruze::content::text
