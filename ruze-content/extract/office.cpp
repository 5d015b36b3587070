#include "ruze-content/extract/office.h"

#include <algorithm>

#include "ruze-base/ascii.h"
#include "ruze-base/log.h"
#include "ruze-base/strings.h"
#include "ruze-content/extract/encoding.h"
#include "ruze-content/extract/text.h"
#include "ruze-content/extract/workbook.h"
#include "ruze-content/extract/xml_text.h"

namespace ruze::content::office {
namespace {

using zip::ZipArchive;
using zip::ZipEntry;
using Parts = std::vector<const ZipEntry*>;

constexpr log::Target LOG{"rozi_rorodoz::office"};
constexpr std::string_view XML_SUFFIX = ".xml";

// Parts without a number sort last.
uint64_t part_number(std::string_view name, size_t pattern_size) {
  const std::string_view rest = name.substr(pattern_size);
  const std::string_view digits(rest.begin(), std::ranges::find_if_not(rest, ascii::is_digit));
  return parse_number<uint64_t>(digits).value_or(UINT64_MAX);
}

// The XML parts named `pattern` and a number, slide2 before slide10. These are the entries
// themselves: looking each up by name would take hours in an archive of nothing but parts.
Parts numbered_parts(const ZipArchive& archive, std::string_view pattern) {
  Parts parts;
  for (const ZipEntry& entry : archive.entries) {
    const std::string_view name = entry.name;
    if (ascii::starts_with_ignoring_case(name, pattern) &&
        ascii::equals_ignoring_case(name.substr(name.size() - XML_SUFFIX.size()), XML_SUFFIX) &&
        !name.substr(pattern.size()).contains('/')) {
      parts.push_back(&entry);
    }
  }
  std::ranges::stable_sort(parts, {}, [&](const ZipEntry* entry) {
    return std::pair(part_number(entry->name, pattern.size()), std::string_view(entry->name));
  });
  // As everywhere, a name that several members have stands for the first of them.
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i]->name == parts[i - 1]->name) parts[i] = parts[i - 1];
  }
  return parts;
}

// An archive being read, and the memory that what is read of it draws on.
struct Document {
  ZipArchive& archive;
  MemoryBudget& memory;  // which holds the archive's directory too
};

// A member's bytes, and the share of the document's memory that they hold.
struct Member {
  std::string bytes;
  Held held;
};

// A part may be stored in UTF-16, behind a byte-order mark; the XML readers take UTF-8. The text
// is decoded beside the bytes, no larger than what the document's memory has left, and then held
// in their place.
void decode_utf16_part(Member& member, MemoryBudget& memory) {
  std::optional<std::string> text = text::decode_marked_utf16(member.bytes, memory.left());
  if (!text) return;
  Member decoded{std::move(*text), Held(memory)};
  (void)decoded.held.take(decoded.bytes.size());  // made to fit
  member = std::move(decoded);
}

// What the document's memory cannot hold of a member is left out, as of a member beyond its cap.
Result<Member> read_member(Document& document, const ZipEntry& entry) {
  ZipArchive& archive = document.archive;
  archive.member_cap = std::min(MAX_ZIP_MEMBER_SIZE, document.memory.largest_output());
  Member member{TRY(zip::read_entry(archive, entry)), Held(document.memory)};
  if (!member.held.take(member.bytes.size())) discard(member.bytes);
  decode_utf16_part(member, document.memory);
  return member;
}

Result<> append_xml_part(Document& document, const ZipEntry& part, const xml::XmlRules& rules,
                         std::string& out) {
  if (is_full(out)) return {};
  const Member member = TRY(read_member(document, part));
  text::push_break(out, '\n');
  xml::xml_to_text(rules, member.bytes, out);
  return {};
}

void append_readable_parts(Document& document, const Parts& parts, const xml::XmlRules& rules,
                           std::string_view format, std::string& out) {
  for (const ZipEntry* part : parts) {
    const Result<> appended = append_xml_part(document, *part, rules, out);
    if (!appended) LOG.debug("{} part {}: {}", format, part->name, appended.error());
  }
}

const ZipEntry* find_main_document(const ZipArchive& archive) {
  if (const ZipEntry* usual = zip::find_entry(archive.entries, "word/document.xml")) return usual;
  const auto found = std::ranges::find_if(archive.entries, [](const ZipEntry& entry) {
    return entry.name.starts_with("word/document") && entry.name.ends_with(XML_SUFFIX);
  });
  return found == archive.entries.end() ? nullptr : &*found;
}

Parts secondary_docx_parts(const ZipArchive& archive) {
  Parts parts = numbered_parts(archive, "word/header");
  std::ranges::copy(numbered_parts(archive, "word/footer"), std::back_inserter(parts));
  for (const char* name : {"word/footnotes.xml", "word/endnotes.xml", "word/comments.xml"}) {
    if (const ZipEntry* part = zip::find_entry(archive.entries, name)) parts.push_back(part);
  }
  return parts;
}

// Text documents keep their headers and footers with the page styles; spreadsheets and
// presentations keep only printing placeholders there.
Parts secondary_odf_parts(Document& document) {
  constexpr std::string_view TEXT_TYPE = "application/vnd.oasis.opendocument.text";
  const ZipEntry* mimetype = zip::find_entry(document.archive.entries, "mimetype");
  const ZipEntry* styles = zip::find_entry(document.archive.entries, "styles.xml");
  if (!mimetype || !styles) return {};
  const Result<Member> type = read_member(document, *mimetype);
  return type && type->bytes.starts_with(TEXT_TYPE) ? Parts{styles} : Parts{};
}

}  // namespace

Result<std::string> extract_docx(ZipArchive& archive, MemoryBudget& memory) {
  const ZipEntry* main_document = find_main_document(archive);
  if (!main_document) return fail("docx: word/document.xml missing");
  Document document{archive, memory};
  std::string out;
  TRY(append_xml_part(document, *main_document, xml::DOCX_RULES, out));
  append_readable_parts(document, secondary_docx_parts(archive), xml::DOCX_RULES, "docx", out);
  return out;
}

Result<std::string> extract_pptx(ZipArchive& archive, MemoryBudget& memory) {
  const Parts slides = numbered_parts(archive, "ppt/slides/slide");
  if (slides.empty()) return fail("pptx: no slides");
  const Parts notes = numbered_parts(archive, "ppt/notesSlides/notesSlide");
  Document document{archive, memory};
  std::string out;
  append_readable_parts(document, slides, xml::PPTX_RULES, "pptx", out);
  append_readable_parts(document, notes, xml::PPTX_RULES, "pptx", out);
  return out;
}

Result<std::string> extract_xlsx(ZipArchive& archive, MemoryBudget& memory) {
  Document document{archive, memory};
  SharedStrings shared;
  if (const ZipEntry* part = zip::find_entry(archive.entries, "xl/sharedStrings.xml")) {
    shared = read_shared_strings(TRY(read_member(document, *part)).bytes, document.memory);
  }
  const Parts sheets = numbered_parts(archive, "xl/worksheets/sheet");
  if (sheets.empty()) return fail("xlsx: no worksheets");
  std::string out;
  for (const ZipEntry* sheet : sheets) {
    if (is_full(out)) break;
    const Result<Member> member = read_member(document, *sheet);
    if (!member) {
      if (zip::is_total_cap_error(member.error())) return fail(member.error());
      LOG.debug("xlsx sheet {}: {}", sheet->name, member.error());
      continue;
    }
    text::push_break(out, '\n');
    append_sheet(member->bytes, shared, out);
  }
  return out;
}

Result<std::string> extract_odf(ZipArchive& archive, MemoryBudget& memory) {
  constexpr std::string_view CONTENT = "content.xml";
  const ZipEntry* content = zip::find_entry(archive.entries, CONTENT);
  if (!content) return fail("zip: no entry {}", CONTENT);
  Document document{archive, memory};
  std::string out;
  TRY(append_xml_part(document, *content, xml::ODF_RULES, out));
  append_readable_parts(document, secondary_odf_parts(document), xml::ODF_RULES, "odf", out);
  return out;
}

}  // namespace ruze::content::office
