// The position in an NTFS change journal as text: the volume's state in the index, and so part of
// index.bin. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ruze-fs/usn/journal.h"

namespace ruze::app {

// {"journal_id":7,"next_usn":4096}
std::string journal_pos_to_json(const fs::JournalPos& position);

// Also reads the two numbers as a list. Nothing for any other text.
std::optional<fs::JournalPos> journal_pos_from_json(std::string_view text);

}  // namespace ruze::app
