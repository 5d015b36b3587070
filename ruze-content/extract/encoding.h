// From the bytes of a file to UTF-8, whatever their encoding. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ruze::content::text {

inline constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

enum class CodePage { Western, Baltic };  // Windows-1252 and Windows-1257
enum class ByteOrder { Little, Big };

// Follows a byte-order mark; without one, tells UTF-16, UTF-8 and Windows-1257 apart by content.
// Of a text that would take more than `max_size` bytes, the start that fits, whole characters.
std::string decode_text(std::string_view bytes, size_t max_size = SIZE_MAX);

// The same for bytes that begin with a UTF-16 byte-order mark; nothing for any others.
std::optional<std::string> decode_marked_utf16(std::string_view bytes, size_t max_size = SIZE_MAX);

// Unpaired surrogates become U+FFFD, and an odd last byte is dropped.
void decode_utf16(std::string_view bytes, ByteOrder order, std::string& out);

// A byte that the code page leaves unassigned gives the character of the same value.
char32_t decode_codepage_byte(CodePage page, uint8_t byte);

}  // namespace ruze::content::text
