// index.bin, the saved form of the index. Any thread, but one save per path at a time.
#pragma once

#include <string_view>

#include "ruze-base/result.h"
#include "ruze-core/index/index.h"

namespace ruze::core::persist {

// Replaces the file only once all of it is on the disk; a failure leaves the old one as it was.
Result<> save_index(const Index& index, std::string_view path);

// The error is the system's (end of file, for a file cut short), or starts with "index file: ".
Result<Index> load_index(std::string_view path);

}  // namespace ruze::core::persist
