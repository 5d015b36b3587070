// The text of HTML and XML files, and the character references of both. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace ruze::content::text {

enum class Markup { Xml, Html };

// The text without its tags, at most 8 MiB. In HTML the block elements separate lines, and scripts
// and style sheets are left out; in XML every tag separates words.
std::string markup_to_text(std::string_view text, Markup markup);

// Appends `text` with its character references decoded. Unknown ones stay as they are.
void decode_entities(std::string_view text, Markup markup, std::string& out);

}  // namespace ruze::content::text
