// Any text as a query, parsed and run over a small index. The first byte sets the options.
#include <cstdint>
#include <cstdlib>

#include "ruze-base/bytes.h"
#include "ruze-core/tests/fixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ruze::core;
  static const Index index = fixtures::drive_with(
      {"Docs\\Report 2024.PDF", "Docs\\Old\\", "ĄŽUOLAS\\İΣ.tar.gz", ".a", std::string(300, 'a')});
  if (size == 0) return 0;
  const auto flag = [&](int bit) { return (data[0] >> bit & 1) != 0; };
  const DuvoroOptions options{.match_case = flag(0),
                              .whole_word = flag(1),
                              .match_path = flag(2),
                              .regex = flag(3),
                              .sort = fixtures::ALL_SORT_KEYS[(data[0] >> 4) % 6]};
  const std::string_view text = ruze::text_of({data + 1, size - 1});

  duvoro::name_completions(index, text, 8);
  const auto parsed = options.regex ? query::compile_regex(text) : query::parse(text);
  if (!parsed) {
    if (parsed.error().position > text.size()) std::abort();
    return 0;
  }
  std::vector<std::string> terms;
  if (parsed->root) query::content_terms(*parsed->root, terms);
  const auto content = [](std::string_view term, EntryId id) { return term.size() > id; };
  if (!duvoro::duvoro(index, *parsed, options, content, {})) std::abort();
  return 0;
}
