// The syntax that the HTML and the XML readers have in common. Each `take_` function removes what
// it reads from the front of `rest`; whatever is never closed runs to the end. Any thread.
#pragma once

#include <string_view>

namespace ruze::content::markup {

inline constexpr std::string_view COMMENT_START = "<!--";
inline constexpr std::string_view CDATA_START = "<![CDATA[";
inline constexpr std::string_view SPACES = "\t\n\f\r ";

// The character data before the next "<".
std::string_view take_text(std::string_view& rest);
// The same, but no more than `max_size` bytes (at least a dozen) and no part of a character
// reference: a text too long for what is left of the output is read in pieces.
std::string_view take_text(std::string_view& rest, size_t max_size);

// The start of character data that takes at most `max_size` bytes (at least a dozen) and splits no
// character reference.
std::string_view text_within(std::string_view text, size_t max_size);

// What stands between `start`, with which `rest` begins, and the next `end`.
std::string_view take_section(std::string_view& rest, std::string_view start, std::string_view end);
inline void skip_comment(std::string_view& rest) { take_section(rest, COMMENT_START, "-->"); }
inline std::string_view take_cdata(std::string_view& rest) {
  return take_section(rest, CDATA_START, "]]>");
}

// What stands between the "<" with which `rest` begins and the next ">" outside quotes.
std::string_view take_tag(std::string_view& rest);

// Whether `rest` begins with a document type declaration, in either letter case.
bool starts_doctype(std::string_view rest);
// What stands between the "<" of the document type declaration with which `rest` begins and its
// ">". When it declares entities and elements of its own, between "[" and "]", that ">" is the one
// after the "]". What it declares is passed over, so its entities are never expanded.
std::string_view take_doctype(std::string_view& rest);

// What stands before the next space, or any of `other_ends`.
std::string_view take_word(std::string_view& rest, std::string_view other_ends = {});

// A name without its namespace prefix.
constexpr std::string_view local_name(std::string_view name) {
  return name.substr(name.rfind(':') + 1);
}

}  // namespace ruze::content::markup
