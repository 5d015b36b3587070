#include "ruze-content/extract/extract.h"

#include <algorithm>

#include "ruze-base/utf.h"
#include "ruze-content/extract/encoding.h"
#include "ruze-content/extract/limits.h"
#include "ruze-platform/file.h"
#include "ruze-platform/path.h"

namespace ruze::content::office {
namespace {

// Enough UTF-16 for a full text, with its byte-order mark.
constexpr size_t TEXT_PREFIX_SIZE = 2 * MAX_TEXT_SIZE + 4;

std::string_view extension_of(std::string_view path) {
  const std::string_view name = platform::file_name(path);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  const std::string_view extension = name.substr(dot + 1);
  return is_valid_utf8(extension) ? extension : std::string_view();
}

}  // namespace

Result<std::string> extract_text(std::string_view path, const StopFlag& /*cancel*/) {
  const std::string_view extension = extension_of(path);
  if (doc_kind(extension) != DocKind::Text) return fail("unsupported file type: .{}", extension);
  std::string text = text::decode_text(TRY(platform::read_file(path, TEXT_PREFIX_SIZE)));
  text.resize(truncate_utf8(text, MAX_TEXT_SIZE).size());
  std::ranges::replace(text, '\0', ' ');
  return text;
}

}  // namespace ruze::content::office
