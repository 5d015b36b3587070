// Any text as a query, parsed and run over a small index. The first byte sets the options. In
// regular-expression mode its first line also checks the filter in front of RE2, on the names
// and on every line of the text.
#include <cstdint>
#include <cstdlib>

#include "ruze-base/bytes.h"
#include "ruze-base/strings.h"
#include "ruze-core/search/regex_filter.h"
#include "ruze-core/tests/fixtures.h"
#include "ruze-core/util.h"

namespace {

using namespace ruze::core;

// The filter may let a text through that RE2 refuses, never the other way round.
void check_regex_filter(std::string_view pattern, bool match_case,
                        const std::vector<std::string>& subjects) {
  RE2::Options options(RE2::Quiet);
  options.set_case_sensitive(match_case);
  const RE2 regex(pattern, options);
  if (!regex.ok()) return;
  const auto filter = duvoro::RegexFilter::of(regex);
  if (!filter) return;
  TextBuffer text, lowered;
  for (const std::string& subject : subjects) {
    for (const std::string& form : {subject, util::fold_case(subject)}) {
      text.truncate(0);
      text.append(form);
      if (regex.Match(form, 0, form.size(), RE2::UNANCHORED, nullptr, 0) &&
          !filter->may_match(text.text(), lowered)) {
        std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
  if (options.regex) {
    std::vector<std::string> subjects;
    for (EntryId id = 0; id < index.slot_count(); ++id) {
      if (index.is_live(id)) subjects.emplace_back(index.name(id));
    }
    const std::vector<std::string_view> lines = ruze::split(text, '\n');
    subjects.insert(subjects.end(), lines.begin(), lines.end());
    check_regex_filter(lines.front(), options.match_case, subjects);
  }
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
