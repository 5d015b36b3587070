// Whitespace in extracted text: the separators between its pieces, and the head that stands for a
// document in search results. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace ruze::content::text {

// Appends `separator` unless `out` is empty or ends with whitespace.
void push_separator(std::string& out, char separator);

// Appends a space, a tab or a line feed without piling up whitespace. A line feed takes the place
// of the spaces and tabs before it. No text begins with a separator.
void push_break(std::string& out, char separator);

// Removes any of `characters` from the end of `out`.
void pop_trailing(std::string& out, std::string_view characters);

// Shortens `out` to at most `max_size` bytes, at a character boundary.
void cut_to(std::string& out, size_t max_size);

// The first 2000 characters or so, each run of whitespace and control characters as one space.
std::string make_head(std::string_view text);

}  // namespace ruze::content::text
