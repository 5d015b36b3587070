// A file that stands in for a volume's change journal. It holds USN records as Windows returns
// them, and a record's USN is its offset. As in a real journal, zeros at the start are records that
// were discarded. The file is looked at afresh by every call. Any thread.
#pragma once

#include <string>

#include "ruze-base/bytes.h"
#include "ruze-base/result.h"

namespace ruze::platform::journal_file {

// These answer as the journal calls of `VolumeDevice` do.
Result<size_t> query(const std::string& native, MutableBytes reply);
Result<> create(const std::string& native);
Result<size_t> read(const std::string& native, uint64_t journal_id, int64_t start_usn,
                    MutableBytes reply);

}  // namespace ruze::platform::journal_file
