// The language of the search box: words, "phrases", modifiers (ext:, size:, dm:, ...), ! for not,
// | for or, <groups>. Parsing looks at no index. Any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ruze-core/query/values.h"

namespace ruze::core {

// `Inherit` follows the options of the search.
enum class Tri : uint8_t { Off, On, Inherit };

struct Toggles {
  Tri match_case = Tri::Inherit;
  Tri path = Tri::Inherit;
  Tri whole_word = Tri::Inherit;
};

struct Query {
  struct Text {
    std::string text;
    Toggles toggles;
  };
  struct Regex {
    std::string pattern;
    Toggles toggles;
  };
  struct Ext {
    std::vector<std::string> extensions;  // folded, without the dot
  };
  struct Size : query::SizeRange {};
  struct Modified : query::DateRange {};
  struct Created : query::DateRange {};
  struct Kind {
    bool folders;
  };
  struct Parent {
    std::string path;
  };
  struct InFolder {
    std::string path;
  };
  struct Content {
    std::string text;  // as typed, double quotes and all: they mark phrases
  };
  struct All {};
  struct And {
    std::vector<Query> operands;
  };
  struct Or {
    std::vector<Query> operands;
  };
  struct Not {
    std::unique_ptr<Query> operand;
  };

  std::variant<Text, Regex, Ext, Size, Modified, Created, Kind, Parent, InFolder, Content, All, And,
               Or, Not>
      node;
};

struct ParsedQuery {
  std::string text;
  std::optional<Query> root;  // none when the text holds no term
};

struct QueryError {
  std::string message;
  uint64_t position;  // in bytes
};

namespace query {

template <class T>
using Parsed = std::expected<T, QueryError>;

Parsed<ParsedQuery> parse(std::string_view text, const LocalDay& now = read_clock());

// For regular-expression mode, where the whole text is one pattern.
Parsed<ParsedQuery> compile_regex(std::string_view text);

// Appends the text of every content: term, negated or not, that `terms` does not hold yet.
void content_terms(const Query& root, std::vector<std::string>& terms);

}  // namespace query
}  // namespace ruze::core
