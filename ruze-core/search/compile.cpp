#include <algorithm>
#include <utility>

#include "ruze-base/log.h"
#include "ruze-base/strings.h"
#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"
#include "ruze-core/search/matcher.h"
#include "ruze-core/search/subtree.h"
#include "ruze-core/util.h"

namespace ruze::core::duvoro {
namespace {

constexpr log::Target LOG{"ruze_core::duvoro"};

// A rough price per entry, good only for putting cheap tests first.
struct Cost {
  uint64_t of(const Matcher& matcher) const { return std::visit(*this, matcher.node); }
  uint64_t of(const std::vector<Matcher>& operands) const {
    uint64_t sum = 0;
    for (const Matcher& operand : operands) sum += of(operand);
    return sum;
  }

  uint64_t operator()(const Matcher::Substring& node) const { return node.subject.path ? 60 : 10; }
  uint64_t operator()(const Matcher::Wildcard& node) const { return node.subject.path ? 60 : 10; }
  uint64_t operator()(const Matcher::Regex& node) const { return node.subject.path ? 100 : 40; }
  uint64_t operator()(const Matcher::Ext& /*node*/) const { return 3; }
  uint64_t operator()(const Matcher::Size& /*node*/) const { return 2; }
  uint64_t operator()(const Matcher::Modified& /*node*/) const { return 2; }
  uint64_t operator()(const Matcher::Created& /*node*/) const { return 2; }
  uint64_t operator()(const Matcher::External& /*node*/) const { return 1000; }
  uint64_t operator()(const Matcher::And& node) const { return of(node.operands); }
  uint64_t operator()(const Matcher::Or& node) const { return of(node.operands); }
  uint64_t operator()(const Matcher::Not& node) const { return of(*node.operand); }
  uint64_t operator()(const auto& /*node*/) const { return 1; }
};

bool settle(Tri toggle, bool inherited) {
  return toggle == Tri::Inherit ? inherited : toggle == Tri::On;
}

// ASCII is left to the engine's own case-insensitivity, so that escapes such as \D stay.
std::string lower_beyond_ascii(std::string_view pattern) {
  std::string lower;
  for (size_t at = 0; at < pattern.size();) {
    const DecodedChar next = decode_utf8(pattern, at);
    if (ascii::is_ascii(next.value)) {
      lower += pattern[at];
    } else {
      append_lower(lower, next.value);
    }
    at += next.size;
  }
  return lower;
}

std::unique_ptr<query::SharedRegex> build_name_regex(const std::string& pattern, bool match_case) {
  auto regex = std::make_unique<query::SharedRegex>(
      match_case ? pattern : lower_beyond_ascii(pattern), match_case);
  const RE2& compiled = regex->local();
  if (compiled.ok()) return regex;
  LOG.warn("invalid regex {}: {}", compiled.pattern(), compiled.error());
  return nullptr;
}

struct Compiler {
  CompileContext& context;

  Matcher operator()(const Query::Text& leaf) const {
    const DuvoroOptions& options = context.options;
    const Subject subject{
        settle(leaf.toggles.match_case, options.match_case),
        settle(leaf.toggles.path, options.match_path || leaf.text.contains('\\'))};
    std::string needle = subject.match_case ? leaf.text : util::fold_case(leaf.text);
    if (needle.find_first_of(WILDCARDS) == std::string::npos) {
      return {Matcher::Substring{SubstringSearcher(std::move(needle)), subject,
                                 settle(leaf.toggles.whole_word, options.whole_word)}};
    }
    if (strip_leading(needle, "*").empty()) return {Matcher::All{}};
    return {Matcher::Wildcard{WildcardPattern(needle), subject}};
  }

  Matcher operator()(const Query::Regex& leaf) const {
    const Subject subject{settle(leaf.toggles.match_case, context.options.match_case),
                          settle(leaf.toggles.path, context.options.match_path)};
    auto regex = build_name_regex(leaf.pattern, subject.match_case);
    if (!regex) return {Matcher::Nothing{}};
    auto filter = RegexFilter::of(regex->local());
    return {Matcher::Regex{std::move(regex), std::move(filter), subject}};
  }

  Matcher operator()(const Query::Size& leaf) const {
    context.needs_totals = true;
    return {leaf};
  }

  Matcher operator()(const Query::Parent& leaf) const {
    const auto folder = context.index.lookup_path(leaf.path);
    if (!folder) return {Matcher::Nothing{}};
    return {Matcher::ParentIs{*folder}};
  }

  Matcher operator()(const Query::InFolder& leaf) const {
    const auto folder = context.index.lookup_path(leaf.path);
    if (!folder) return {Matcher::Nothing{}};
    BitSet below(context.index.slot_count());
    mark_subtree(context.index, *folder, below);
    return {Matcher::InSet{std::move(below)}};
  }

  Matcher operator()(const Query::Content& leaf) const { return {Matcher::External{leaf.text}}; }
  Matcher operator()(const Query::And& node) const { return {Matcher::And{each(node.operands)}}; }
  Matcher operator()(const Query::Or& node) const { return {Matcher::Or{each(node.operands)}}; }
  Matcher operator()(const Query::Not& node) const {
    return {Matcher::Not{std::make_unique<Matcher>(compile(*node.operand, context))}};
  }

  // The other leaves are tested as they stand.
  Matcher operator()(const auto& leaf) const { return {leaf}; }

  std::vector<Matcher> each(const std::vector<Query>& operands) const {
    std::vector<Matcher> compiled;
    compiled.reserve(operands.size());
    for (const Query& operand : operands) compiled.push_back(compile(operand, context));
    std::ranges::stable_sort(compiled, {},
                             [](const Matcher& matcher) { return Cost().of(matcher); });
    return compiled;
  }
};

}  // namespace

Matcher compile(const Query& query, CompileContext& context) {
  return std::visit(Compiler{context}, query.node);
}

}  // namespace ruze::core::duvoro
