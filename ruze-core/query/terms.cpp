#include "ruze-core/query/terms.h"

#include <algorithm>
#include <utility>

#include "ruze-base/ascii.h"
#include "ruze-base/result.h"
#include "ruze-base/strings.h"
#include "ruze-base/unicode.h"
#include "ruze-core/query/regex.h"
#include "ruze-core/util.h"

namespace ruze::core::query {
namespace {

constexpr int MAX_MODIFIER_DEPTH = 8;

// One reader per kind of modifier. Each gets the value: the term behind the colon.

template <Tri Toggles::* TOGGLE, Tri STATE>
Parsed<Query> read_toggle(Term value, const LocalDay& now) {
  value.toggles.*TOGGLE = STATE;
  return parse_term(value, now);
}

template <bool FOLDERS>
Parsed<Query> read_kind(Term value, const LocalDay& now) {
  Query kind{Query::Kind{FOLDERS}};
  if (value.text.empty() && value.quote_at == UNQUOTED) return kind;
  Query::And both;
  both.operands.push_back(std::move(kind));
  both.operands.push_back(TRY(parse_term(value, now)));
  return Query{std::move(both)};
}

std::vector<std::string> parse_ext_list(std::string_view value) {
  std::vector<std::string> extensions;
  const std::string list = replace_all(std::string(value), ";", ",");
  for (const std::string_view piece : split(list, ',')) {
    const std::string_view extension = strip_leading(trim(piece), ".");
    if (!extension.empty()) extensions.push_back(util::fold_case(extension));
  }
  return extensions;
}

Parsed<Query> read_ext(Term value, const LocalDay& /*now*/) {
  std::vector<std::string> extensions = parse_ext_list(value.text);
  if (extensions.empty()) return Query{Query::All{}};
  return Query{Query::Ext{std::move(extensions)}};
}

template <class Node, class Range>
Parsed<Query> filter_term(const Filter<Range>& filter, std::string_view what, const Term& value) {
  if (!filter) {
    return std::unexpected(
        QueryError{fmt::format("invalid {}: {}", what, value.text), value.position});
  }
  return *filter ? Query{Node{**filter}} : Query{Query::All{}};
}

Parsed<Query> read_size(Term value, const LocalDay& /*now*/) {
  return filter_term<Query::Size>(parse_size_filter(value.text), "size", value);
}

template <class Node>
Parsed<Query> read_date(Term value, const LocalDay& now) {
  return filter_term<Node>(parse_comparison(value.text, now), "date", value);
}

Parsed<Query> read_regex(Term value, const LocalDay& /*now*/) {
  if (value.text.empty()) return Query{Query::All{}};
  TRY(check_pattern(value.text, value.position));
  return Query{Query::Regex{std::string(value.text), value.toggles}};
}

template <class Node>
Parsed<Query> read_trimmed(Term value, const LocalDay& /*now*/) {
  const std::string_view text = trim(value.text);
  return text.empty() ? Query{Query::All{}} : Query{Node{std::string(text)}};
}

// The content index reads words and "phrases" of its own, so the value keeps its quotes. One left
// open runs to the end of the value and is closed there, so that the text stands on its own, also
// where the texts of all content terms are joined for ranking.
Parsed<Query> read_content(Term value, const LocalDay& /*now*/) {
  if (trim(value.text).empty()) return Query{Query::All{}};
  std::string text(trim(value.written));
  if (std::ranges::count(text, '"') % 2 != 0) text += '"';
  return Query{Query::Content{std::move(text)}};
}

struct Modifier {
  std::string_view prefix;
  Parsed<Query> (*read)(Term value, const LocalDay& now);
  bool carries_over = false;
};

constexpr Modifier MODIFIERS[] = {
    {"case:", read_toggle<&Toggles::match_case, Tri::On>},
    {"nocase:", read_toggle<&Toggles::match_case, Tri::Off>},
    {"path:", read_toggle<&Toggles::path, Tri::On>},
    {"nopath:", read_toggle<&Toggles::path, Tri::Off>},
    {"ww:", read_toggle<&Toggles::whole_word, Tri::On>},
    {"wholeword:", read_toggle<&Toggles::whole_word, Tri::On>},
    {"noww:", read_toggle<&Toggles::whole_word, Tri::Off>},
    {"nowholeword:", read_toggle<&Toggles::whole_word, Tri::Off>},
    {"file:", read_kind<false>},
    {"files:", read_kind<false>},
    {"dir:", read_kind<true>},
    {"folder:", read_kind<true>},
    {"folders:", read_kind<true>},
    {"ext:", read_ext},
    {"size:", read_size, true},
    {"dm:", read_date<Query::Modified>, true},
    {"datemodified:", read_date<Query::Modified>, true},
    {"dc:", read_date<Query::Created>, true},
    {"datecreated:", read_date<Query::Created>, true},
    {"regex:", read_regex},
    {"parent:", read_trimmed<Query::Parent>},
    {"infolder:", read_trimmed<Query::InFolder>},
    {"content:", read_content},
};

// A modifier counts only outside quotes.
const Modifier* find_modifier(std::string_view text, size_t quote_at) {
  for (const Modifier& modifier : MODIFIERS) {
    if (ascii::starts_with_ignoring_case(text.substr(0, quote_at), modifier.prefix)) {
      return &modifier;
    }
  }
  return nullptr;
}

}  // namespace

Parsed<Query> parse_term(const Term& term, const LocalDay& now) {
  if (term.modifier_depth > MAX_MODIFIER_DEPTH) {
    return std::unexpected(QueryError{"too many modifiers", term.position});
  }
  if (term.text.empty()) return Query{Query::All{}};
  const Modifier* modifier = find_modifier(term.text, term.quote_at);
  if (!modifier) return Query{Query::Text{std::string(term.text), term.toggles}};

  // A modifier stands before any quote, where the text is still as written.
  const size_t skipped = modifier->prefix.size();
  return modifier->read({term.text.substr(skipped), term.written.substr(skipped),
                         term.quote_at == UNQUOTED ? UNQUOTED : term.quote_at - skipped,
                         term.position + skipped, term.toggles, term.modifier_depth + 1},
                        now);
}

std::optional<std::string_view> leading_modifier(const Token& token) {
  const Modifier* modifier = find_modifier(token.text, token.quote_at);
  if (!modifier || !modifier->carries_over) return std::nullopt;
  return modifier->prefix;
}

}  // namespace ruze::core::query
