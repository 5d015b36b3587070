// What the codes of a simple font mean without a character map: the base encodings, and the glyph
// names of Western and Baltic text. Any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ruze::content::pdf {

// The character of each code, or 0 for none.
using CodeTable = std::array<char32_t, 256>;

CodeTable windows_table();
// Nothing for an unknown name.
std::optional<CodeTable> base_encoding(std::string_view name);

// Nothing for a surrogate and beyond Unicode.
std::optional<char32_t> character_of_value(uint32_t value);

std::optional<char32_t> glyph_name_to_char(std::string_view name);

}  // namespace ruze::content::pdf
