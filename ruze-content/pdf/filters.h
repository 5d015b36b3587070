// The decoded bytes of a stream. On the document's thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ruze-content/pdf/document.h"

namespace ruze::content::pdf {

inline constexpr std::string_view END_STREAM = "endstream";

// Nothing for what is not a stream, for a filter that only images use, for data that cannot be
// decoded at all, and once the document is stopped or its total of decoded bytes spent. `stream`
// may be a reference. What the document's memory cannot hold is cut off.
std::optional<Decoded> decode_stream(PdfDocument& document, const PdfObject& stream);

// Counts `bytes`, decoded before and read again, toward the document's total of decoded bytes, as
// decoding them again would: keeping them saves the decoding, not the bound on reading. False, and
// not to be read, once the total is spent or the document stopped.
bool count_read_again(PdfDocument& document, std::string_view bytes);

// Checks a stream's declared length: behind that many bytes and any whitespace must stand
// "endstream" or the end of the file. Gives that position.
std::optional<size_t> stream_end_after(std::string_view file, size_t start, int64_t length);

}  // namespace ruze::content::pdf
