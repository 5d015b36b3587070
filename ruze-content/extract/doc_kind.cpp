#include "ruze-content/extract/doc_kind.h"

#include <unordered_map>

#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"
#include "ruze-base/utf.h"
#include "ruze-platform/path.h"

namespace ruze::content::office {
namespace {

constexpr std::string_view TEXT_EXTENSIONS =
    "txt text md markdown csv tsv log ini cfg conf json yaml yml toml sql ps1 psm1 psd1 bat cmd sh "
    "py rs c h cpp hpp cc cxx cs java js mjs cjs ts tsx jsx go rb php kt kts swift vb vbs lua pl r "
    "css scss less vue svelte tex srt vtt properties gradle dart scala reg nfo eml asm pas f90 m "
    "rst adoc env gitignore dockerfile makefile cmake";

constexpr std::pair<DocKind, std::string_view> EXTENSIONS[] = {
    {DocKind::Docx, "docx docm dotx dotm"},
    {DocKind::Pptx, "pptx pptm potx potm ppsx ppsm"},
    {DocKind::Xlsx, "xlsx xlsm xltx xltm"},
    {DocKind::OpenDocument, "odt ods odp ott ots otp"},
    {DocKind::Pdf, "pdf"},
    {DocKind::Rtf, "rtf"},
    {DocKind::Html, "htm html xhtml"},
    {DocKind::Xml, "xml xaml"},
    {DocKind::Text, TEXT_EXTENSIONS},
};

std::unordered_map<std::string_view, DocKind> kinds_by_extension() {
  std::unordered_map<std::string_view, DocKind> kinds;
  for (const auto& [kind, extensions] : EXTENSIONS) {
    for (const std::string_view extension : split(extensions, ' ')) kinds.emplace(extension, kind);
  }
  return kinds;
}

}  // namespace

std::string_view file_ext(std::string_view path) {
  const std::string_view name = platform::file_name(path);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  const std::string_view extension = name.substr(dot + 1);
  return is_valid_utf8(extension) ? extension : std::string_view();
}

std::optional<DocKind> doc_kind(std::string_view extension) {
  static const auto kinds = kinds_by_extension();
  const auto found = kinds.find(ascii::to_lower(strip_leading(extension, ".")));
  if (found == kinds.end()) return std::nullopt;
  return found->second;
}

}  // namespace ruze::content::office
