#include "ruze-content/extract.h"

#include <algorithm>

#include "ruze-content/extract/budget.h"
#include "ruze-content/extract/ceiling.h"
#include "ruze-content/extract/encoding.h"
#include "ruze-content/extract/limits.h"
#include "ruze-content/extract/markup.h"
#include "ruze-content/extract/office.h"
#include "ruze-content/extract/rtf.h"
#include "ruze-content/extract/text.h"
#include "ruze-content/pdf/worker.h"
#include "ruze-platform/file.h"

namespace ruze::content::office {
namespace {

constexpr size_t MAX_FILE_SIZE = 1024 * MIB;
constexpr size_t MARKUP_PREFIX_SIZE = 64 * MIB;
// Enough UTF-16 for a full text, with its byte-order mark.
constexpr size_t TEXT_PREFIX_SIZE = 2 * MAX_TEXT_SIZE + 4;

Result<std::string> read_file_capped(std::string_view path) {
  const uint64_t size = TRY(platform::file_info(path)).size;
  if (size > MAX_FILE_SIZE) return fail("file too large for content extraction ({} bytes)", size);
  return platform::read_file(path, MAX_FILE_SIZE);
}

// Of a text or markup file the start will do.
Result<std::string> read_document(std::string_view path, DocKind kind) {
  if (kind == DocKind::Text) return platform::read_file(path, TEXT_PREFIX_SIZE);
  if (kind == DocKind::Html || kind == DocKind::Xml) {
    return platform::read_file(path, MARKUP_PREFIX_SIZE);
  }
  return read_file_capped(path);
}

Result<std::string> read_archive(std::string_view bytes,
                                 Result<std::string> (*reader)(zip::ZipArchive&, MemoryBudget&)) {
  MemoryBudget memory(MemoryBudget::for_document(bytes.size()));
  zip::ZipArchive archive = TRY(zip::open_archive(bytes, memory));
  return reader(archive, memory);
}

// Decoded, the bytes can take three times as many: what the document's memory cannot hold beside
// them is left out, and they are dropped before the markup is read.
std::string markup_file_to_text(std::string bytes, text::Markup markup) {
  std::string decoded = text::decode_text(bytes, MemoryBudget::for_document(bytes.size()));
  discard(bytes);
  return text::markup_to_text(decoded, markup);
}

Result<std::string> convert(DocKind kind, std::string bytes, const StopFlag& cancel) {
  switch (kind) {
    case DocKind::Docx:
      return read_archive(bytes, extract_docx);
    case DocKind::Pptx:
      return read_archive(bytes, extract_pptx);
    case DocKind::Xlsx:
      return read_archive(bytes, extract_xlsx);
    case DocKind::OpenDocument:
      return read_archive(bytes, extract_odf);
    case DocKind::Pdf:
      return pdf::extract_on_worker(std::move(bytes), cancel);
    case DocKind::Rtf:
      return rtf::rtf_to_text(bytes);
    case DocKind::Html:
      return markup_file_to_text(std::move(bytes), text::Markup::Html);
    case DocKind::Xml:
      return markup_file_to_text(std::move(bytes), text::Markup::Xml);
    case DocKind::Text:
      break;
  }
  return text::decode_text(bytes, MemoryBudget::for_document(bytes.size()));
}

Result<std::string> convert_and_clean(DocKind kind, std::string bytes, const StopFlag& cancel) {
  std::string text = TRY(convert(kind, std::move(bytes), cancel));
  text::cut_to(text, MAX_TEXT_SIZE);
  // The text may wait in a queue, and what was cut off can be several times its size.
  text.shrink_to_fit();
  std::ranges::replace(text, '\0', ' ');
  return text;
}

}  // namespace

Result<std::string> extract_text(std::string_view path, const StopFlag& cancel) {
  const std::string_view extension = file_ext(path);
  const std::optional<DocKind> kind = doc_kind(extension);
  if (!kind) return fail("unsupported file type: .{}", extension);
  return extract_from_bytes(*kind, TRY(read_document(path, *kind)), cancel);
}

Result<std::string> extract_from_bytes(DocKind kind, std::string bytes, const StopFlag& cancel) {
  // The bytes count as held from the start: they are freed while the account runs.
  const size_t ceiling = MemoryBudget::ceiling_for_document(bytes.size());
  auto account = std::make_shared<AllocationAccount>(ceiling, heap_size(bytes.capacity()),
                                                     ChargedTo::current());
  return charged_to(std::move(account),
                    [&] { return convert_and_clean(kind, std::move(bytes), cancel); });
}

}  // namespace ruze::content::office
