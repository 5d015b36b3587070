// Reads a PDF on a thread of its own, so that the caller has an answer within 30 seconds whatever
// the file does. A worker that overruns is told to stop and left to end by itself. Any thread.
#pragma once

#include <functional>
#include <string>

#include "ruze-content/pdf/pdf.h"
#include "ruze-platform/clock.h"

namespace ruze::content::pdf {

using PdfParser = std::function<Result<std::string>(std::string_view, size_t, const StopFlag&)>;

// `cancel` ends the wait within 50 ms. Only tests pass a parser and a clock.
Result<std::string> extract_on_worker(std::string bytes, const StopFlag& cancel,
                                      PdfParser parser = extract_pdf_text,
                                      const platform::Clock& clock = platform::real_clock());

}  // namespace ruze::content::pdf
