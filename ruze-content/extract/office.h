// The text of the documents that are ZIP archives: which parts are read, and in which order. A
// lesser part that cannot be read is logged and left out. What is read draws on `memory`, the
// document's, from which the archive was opened. Any thread, each with its own archive.
#pragma once

#include <string>

#include "ruze-base/result.h"
#include "ruze-content/extract/zip.h"

namespace ruze::content::office {

// The body, then headers, footers, footnotes, endnotes and comments.
Result<std::string> extract_docx(zip::ZipArchive& archive, MemoryBudget& memory);
// The slides, then their notes.
Result<std::string> extract_pptx(zip::ZipArchive& archive, MemoryBudget& memory);
Result<std::string> extract_xlsx(zip::ZipArchive& archive, MemoryBudget& memory);
// OpenDocument texts, spreadsheets and presentations.
Result<std::string> extract_odf(zip::ZipArchive& archive, MemoryBudget& memory);

}  // namespace ruze::content::office
