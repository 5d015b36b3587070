// Which files have text to extract, judged by their extension alone. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ruze::content {

enum class DocKind : uint8_t { Docx, Pptx, Xlsx, OpenDocument, Pdf, Rtf, Html, Xml, Text };

namespace office {

// Leading dots and the case of ASCII letters make no difference.
std::optional<DocKind> doc_kind(std::string_view extension);

}  // namespace office
}  // namespace ruze::content
