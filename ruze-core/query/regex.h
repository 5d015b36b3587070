// Regular expressions, matched by RE2 in time linear in the text. Any thread.
#pragma once

#include <re2/re2.h>
#include <tbb/enumerable_thread_specific.h>

#include <memory>
#include <string>
#include <string_view>

#include "ruze-core/query/query.h"

namespace ruze::core::query {

// An error at `position` unless the pattern compiles.
Parsed<void> check_pattern(std::string_view pattern, uint64_t position);

class SharedRegex {
 public:
  SharedRegex(std::string pattern, bool match_case);

  // The calling thread's own copy: every match locks the expression's cache of states, and workers
  // that share one spend their time passing that lock around.
  const RE2& local() const;

 private:
  std::string pattern_;
  RE2::Options options_;
  mutable tbb::enumerable_thread_specific<std::unique_ptr<RE2>> copies_;
};

}  // namespace ruze::core::query
