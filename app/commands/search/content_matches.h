// The content index's answer to the content: terms of one query, and its translation from paths to
// entry ids. One thread at a time.
#pragma once

#include <string>
#include <vector>

#include "app/state/state.h"
#include "ruze-content/index/query.h"
#include "ruze-core/search/duvoro.h"

namespace ruze::app {

class ContentMatches {
 public:
  // Hold no lock of the state. Nothing matches while content search is off.
  static Result<ContentMatches> find(const AppState& state, const core::ParsedQuery& query);

  core::ContentPredicate predicate(const core::Index& index) const;
  // Of the best documents only.
  Snippets snippets(const core::Index& index) const;

 private:
  struct Term {
    std::string text;
    std::vector<std::string> paths;  // lower-cased
  };

  std::vector<Term> terms_;
  std::vector<content::ContentHit> best_;
};

}  // namespace ruze::app
