// Which files have text to extract, judged by their extension alone. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ruze::content {

enum class DocKind : uint8_t { Docx, Pptx, Xlsx, OpenDocument, Pdf, Rtf, Html, Xml, Text };

namespace office {

// What follows the last dot of the file's name. Empty for "notes" and for ".profile".
std::string_view file_ext(std::string_view path);

// Leading dots and the case of ASCII letters make no difference.
std::optional<DocKind> doc_kind(std::string_view extension);

}  // namespace office
}  // namespace ruze::content
