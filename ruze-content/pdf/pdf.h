// The text of a PDF file. Damage gives less text, not an error. Any thread with a few megabytes of
// stack; the program calls it through `extract_on_worker`, which adds the deadline.
#pragma once

#include <string>
#include <string_view>

#include "ruze-base/result.h"
#include "ruze-base/stop_flag.h"

namespace ruze::content::pdf {

// Valid UTF-8 of at most `text_cap` bytes. Fails for a file without objects, for an encrypted one,
// and when `stop` is requested.
Result<std::string> extract_pdf_text(std::string_view bytes, size_t text_cap, const StopFlag& stop);

// The error of a reading that was stopped, or that nobody waited for to the end.
inline std::unexpected<Error> timed_out() { return fail("pdf: timeout"); }

}  // namespace ruze::content::pdf
