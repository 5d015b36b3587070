// The grammar, from the loosest binding to the tightest: words side by side (and), "|", "!", and
// groups. The user is still typing, so stray and missing operators are no errors.
#include <algorithm>
#include <utility>

#include "ruze-base/result.h"
#include "ruze-core/query/query.h"
#include "ruze-core/query/regex.h"
#include "ruze-core/query/terms.h"
#include "ruze-core/query/tokens.h"

namespace ruze::core::query {
namespace {

// Also bounds the recursion of everything that walks a query.
constexpr int MAX_GROUP_DEPTH = 64;

// Nothing where the text holds no term.
using Operand = std::optional<Query>;

template <class List>
Operand combined(std::vector<Query> operands) {
  if (operands.empty()) return std::nullopt;
  if (operands.size() == 1) return std::move(operands.front());
  return Query{List{std::move(operands)}};
}

Query negated(Query query) {
  if (auto* negation = std::get_if<Query::Not>(&query.node)) return std::move(*negation->operand);
  return Query{Query::Not{std::make_unique<Query>(std::move(query))}};
}

class Parser {
 public:
  Parser(std::string_view text, const LocalDay& now) : tokens_(tokenize(text)), now_(now) {}

  Parsed<Operand> parse_sequence(int depth) {
    std::vector<Query> operands;
    while (true) {
      if (accept(Kind::Or) || (depth == 0 && accept(Kind::Close))) continue;
      if (!at_operand()) return combined<Query::And>(std::move(operands));
      if (Operand chain = TRY(parse_alternatives(depth))) operands.push_back(std::move(*chain));
    }
  }

 private:
  using Kind = Token::Kind;

  Parsed<Operand> parse_alternatives(int depth) {
    std::vector<Query> alternatives;
    std::optional<std::string_view> modifier;
    do {
      Operand alternative = modifier ? parse_carried(*modifier) : std::nullopt;
      if (!alternative) {
        modifier = leading_modifier(tokens_[next_]);
        alternative = TRY(parse_group(depth));
      }
      if (alternative) alternatives.push_back(std::move(*alternative));
    } while (accept(Kind::Or) && at_operand());
    return combined<Query::Or>(std::move(alternatives));
  }

  // The next word as a value of `modifier`, if it can be read as one.
  Operand parse_carried(std::string_view modifier) {
    const Token& word = tokens_[next_];
    if (word.kind != Kind::Word || word.quote_at != UNQUOTED || word.text.contains(':')) {
      return std::nullopt;
    }
    const std::string joined = std::string(modifier) + word.text;
    Parsed<Query> term = parse_term({joined, joined}, now_);
    if (!term) return std::nullopt;
    ++next_;
    return std::move(*term);
  }

  Parsed<Operand> parse_group(int depth) {
    bool negate = false;
    while (accept(Kind::Not)) negate = !negate;

    Operand operand;
    if (const Token* open = accept(Kind::Open)) {
      if (depth >= MAX_GROUP_DEPTH) {
        return std::unexpected(QueryError{"groups nested too deeply", open->start});
      }
      operand = TRY(parse_sequence(depth + 1));
      accept(Kind::Close);
    } else if (const Token* word = accept(Kind::Word)) {
      operand = TRY(parse_term({word->text, word->written, word->quote_at, word->start}, now_));
    }
    if (negate && operand) return negated(std::move(*operand));
    return operand;
  }

  bool at_operand() const {
    return next_ < tokens_.size() && tokens_[next_].kind != Kind::Or &&
           tokens_[next_].kind != Kind::Close;
  }

  // Takes the next token if it is of this kind.
  const Token* accept(Kind kind) {
    return next_ < tokens_.size() && tokens_[next_].kind == kind ? &tokens_[next_++] : nullptr;
  }

  std::vector<Token> tokens_;
  size_t next_ = 0;
  LocalDay now_;
};

}  // namespace

Parsed<ParsedQuery> parse(std::string_view text, const LocalDay& now) {
  Operand root = TRY(Parser(text, now).parse_sequence(0));
  return ParsedQuery{std::string(text), std::move(root)};
}

Parsed<ParsedQuery> compile_regex(std::string_view text) {
  if (text.empty()) return ParsedQuery{};
  TRY(check_pattern(text, 0));
  return ParsedQuery{std::string(text), Query{Query::Regex{std::string(text)}}};
}

void content_terms(const Query& root, std::vector<std::string>& terms) {
  if (const auto* content = std::get_if<Query::Content>(&root.node)) {
    if (std::ranges::find(terms, content->text) == terms.end()) terms.push_back(content->text);
  } else if (const auto* all = std::get_if<Query::And>(&root.node)) {
    for (const Query& operand : all->operands) content_terms(operand, terms);
  } else if (const auto* any = std::get_if<Query::Or>(&root.node)) {
    for (const Query& operand : any->operands) content_terms(operand, terms);
  } else if (const auto* negation = std::get_if<Query::Not>(&root.node)) {
    content_terms(*negation->operand, terms);
  }
}

}  // namespace ruze::core::query
