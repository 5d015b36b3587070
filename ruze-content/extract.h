// The one door into text extraction: from a document's path to its plain text. Any number of
// threads may call it at once; nothing outlives a call.
#pragma once

#include <string>
#include <string_view>

#include "ruze-base/result.h"
#include "ruze-base/stop_flag.h"
#include "ruze-content/extract/doc_kind.h"

namespace ruze::content::office {

// Valid UTF-8 without NUL, at most 8 MiB, possibly empty.
//
// When the file cannot be read the error is the system's own and has an `os_code()`; an error about
// the file's content has none. `cancel` ends the wait for a PDF within 50 ms. The other kinds are
// bounded by their size limits and run to their end.
Result<std::string> extract_text(std::string_view path, const StopFlag& cancel);

// The same for a document that has been read already.
Result<std::string> extract_from_bytes(DocKind kind, std::string bytes, const StopFlag& cancel);

}  // namespace ruze::content::office
