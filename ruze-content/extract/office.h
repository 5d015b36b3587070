// The text of the documents that are ZIP archives: which parts are read, and in which order. A
// lesser part that cannot be read is logged and left out. Any thread, each with its own archive.
#pragma once

#include <string>

#include "ruze-base/result.h"
#include "ruze-content/extract/zip.h"

namespace ruze::content::office {

// The body, then headers, footers, footnotes, endnotes and comments.
Result<std::string> extract_docx(zip::ZipArchive& archive);
// The slides, then their notes.
Result<std::string> extract_pptx(zip::ZipArchive& archive);
Result<std::string> extract_xlsx(zip::ZipArchive& archive);
// OpenDocument texts, spreadsheets and presentations.
Result<std::string> extract_odf(zip::ZipArchive& archive);

}  // namespace ruze::content::office
