#include "ruze-core/query/regex.h"

#include <utility>

namespace ruze::core::query {

Parsed<void> check_pattern(std::string_view pattern, uint64_t position) {
  const RE2 regex(pattern, RE2::Quiet);
  if (regex.ok()) return {};
  return std::unexpected(QueryError{"invalid regex: " + regex.error(), position});
}

SharedRegex::SharedRegex(std::string pattern, bool match_case)
    : pattern_(std::move(pattern)), options_(RE2::Quiet) {
  options_.set_case_sensitive(match_case);
}

const RE2& SharedRegex::local() const {
  std::unique_ptr<RE2>& copy = copies_.local();
  if (!copy) copy = std::make_unique<RE2>(pattern_, options_);
  return *copy;
}

}  // namespace ruze::core::query
