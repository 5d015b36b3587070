// A query compiled for one search: everything that does not depend on the entry is settled. The
// workers of the search share the `Matcher`, and each has a `MatchContext` of its own.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ruze-core/index/path_writer.h"
#include "ruze-core/query/regex.h"
#include "ruze-core/search/duvoro.h"
#include "ruze-core/search/regex_filter.h"
#include "ruze-core/search/substring.h"
#include "ruze-core/search/wildcard.h"

namespace ruze::core::duvoro {

// Which text of an entry is looked at: as stored or folded, the full path or the name.
struct Subject {
  bool match_case;
  bool path;
};

struct Matcher {
  struct Substring {
    SubstringSearcher needle;
    Subject subject;
    bool whole_word;
  };
  struct Wildcard {
    WildcardPattern pattern;
    Subject subject;
  };
  struct Regex {
    std::unique_ptr<query::SharedRegex> regex;
    std::unique_ptr<RegexFilter> filter;  // none when it would let every text through
    Subject subject;
  };
  using Ext = Query::Ext;
  using Size = Query::Size;
  using Modified = Query::Modified;
  using Created = Query::Created;
  using Kind = Query::Kind;
  struct ParentIs {
    EntryId parent;
  };
  struct InSet {
    BitSet members;
  };
  struct External {
    std::string text;
  };
  using All = Query::All;
  struct Nothing {};
  struct And {
    std::vector<Matcher> operands;  // the cheapest first
  };
  struct Or {
    std::vector<Matcher> operands;  // the cheapest first
  };
  struct Not {
    std::unique_ptr<Matcher> operand;
  };

  std::variant<Substring, Wildcard, Regex, Ext, Size, Modified, Created, Kind, ParentIs, InSet,
               External, All, Nothing, And, Or, Not>
      node;
};

struct CompileContext {
  const Index& index;
  const DuvoroOptions& options;
  bool needs_totals = false;  // set by compiling
};

// What cannot be compiled, such as a folder that is not in the index, matches nothing.
Matcher compile(const Query& query, CompileContext& context);

struct MatchContext {
  const Index& index;
  const Totals* totals;  // there when compiling asked for them
  const ContentPredicate& content;
  PathWriter stored_paths{index, PathWriter::Form::Stored};
  PathWriter folded_paths{index, PathWriter::Form::Folded};
  TextBuffer lowered{64};  // scratch of the regular expressions' filters
};

// Some of the 64 entries of one word of a `BitSet`. Deciding them together saves walking the tree
// of matchers for each.
struct Candidates {
  size_t word;
  uint64_t bits;
};

// The bits of those candidates that match. All of them must be live.
uint64_t matches(MatchContext& context, const Matcher& matcher, Candidates candidates);

}  // namespace ruze::core::duvoro
