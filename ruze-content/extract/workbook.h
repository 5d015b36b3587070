// The cells of a workbook's sheets as text. Its objects belong to one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-content/extract/budget.h"

namespace ruze::content::office {

// The strings that cells name by number. They lie in one buffer, because a small archive can
// unpack to millions of them.
class SharedStrings {
 public:
  SharedStrings() = default;
  // The table draws on `memory`. Once that refuses a string, it and all after it are left out.
  explicit SharedStrings(MemoryBudget& memory) : held_(memory) {}

  void add(std::string_view text);

  // Empty beyond the table, and once far more was fetched than any text can hold: blanks at the end
  // of a row are dropped again, so the text's own limit would never end a sheet of huge blank
  // cells.
  std::string_view fetch(size_t index);

 private:
  std::string texts_;
  std::vector<uint32_t> starts_ = {0};  // and the end of the last
  size_t fetched_ = 0;
  Held held_;
  bool full_ = false;
};

SharedStrings read_shared_strings(std::string_view part, MemoryBudget& memory);

// Appends a line for each row, its values separated by tabs, and stops once `out` is full.
void append_sheet(std::string_view part, SharedStrings& shared, std::string& out);

}  // namespace ruze::content::office
