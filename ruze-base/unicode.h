// Unicode's character classes and lower-casing, the same on both systems. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace ruze {

// The White_Space property.
bool is_whitespace(char32_t character);
// The Alphabetic property, or a numeric category (Nd, Nl, No).
bool is_alphanumeric(char32_t character);

std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);
std::string_view trim(std::string_view text);
inline bool is_blank(std::string_view text) { return trim_start(text).empty(); }

// The full default lower-case mapping: U+0130 becomes two characters, and a capital sigma that
// ends a word becomes the final form. Bytes that are not UTF-8 stay as they are.
std::string to_lower(std::string_view text);
void append_lower(std::string& out, std::string_view text);
// The same mapping of one character without its context: a capital sigma is never final.
void append_lower(std::string& out, char32_t character);

}  // namespace ruze
