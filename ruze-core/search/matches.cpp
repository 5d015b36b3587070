/*
 * Decides a tree of matchers for up to 64 entries at once, as a mask over one `BitSet` word.
 * `matches` visits a node with an `Evaluator` that holds the candidates; And, Or and Not call
 * `matches` again for their operands, and the leaves either mask the whole word or test entry by
 * entry through `keep`. Each result is a subset of the candidates passed in, and the combining
 * nodes build on that. The path writers and the scratch buffer of the context are shared by the
 * whole tree.
 */
#include <algorithm>
#include <bit>

#include "ruze-core/search/matcher.h"
#include "ruze-core/util.h"

namespace ruze::core::duvoro {
namespace {

// Gives, for each kind of matcher, the bits of the candidates that it accepts.
class Evaluator {
 public:
  Evaluator(MatchContext& context, Candidates candidates)
      : context_(context), index_(context.index), word_(candidates.word), bits_(candidates.bits) {}

  uint64_t operator()(const Matcher::Substring& node) const {
    if (node.whole_word) {
      return keep_by_text(node.subject,
                          [&](PaddedText text) { return node.needle.occurs_as_word_in(text); });
    }
    return keep_by_text(node.subject, [&](PaddedText text) { return node.needle.occurs_in(text); });
  }

  uint64_t operator()(const Matcher::Wildcard& node) const {
    return keep_by_text(node.subject, [&](PaddedText text) { return node.pattern.matches(text); });
  }

  uint64_t operator()(const Matcher::Regex& node) const {
    const RE2& regex = node.regex->local();
    // A missing filter sends the text straight to RE2. Asking for no submatches spares RE2 from
    // finding where the match lies.
    return keep_by_text(node.subject, [&](PaddedText text) {
      return (!node.filter || node.filter->may_match(text, context_.lowered)) &&
             regex.Match(text, 0, text.size(), RE2::UNANCHORED, nullptr, 0);
    });
  }

  uint64_t operator()(const Matcher::Ext& node) const {
    // Folders are masked out first, so one named `a.txt` is not taken for a file of that
    // extension.
    return keep(bits_ & ~folders(), [&](EntryId id) {
      const auto extension = util::extension_of(index_.folded_name(id));
      return extension && std::ranges::find(node.extensions, *extension) != node.extensions.end();
    });
  }

  uint64_t operator()(const Matcher::Size& node) const {
    return keep(bits_, [&](EntryId id) {
      // The totals are read unchecked, so the context must carry them whenever the tree holds a
      // Size node. Both bounds are inclusive.
      const uint64_t size =
          index_.folders().contains(id) ? context_.totals->sizes[id] : index_.entry(id).size;
      return node.min <= size && size <= node.max;
    });
  }

  uint64_t operator()(const Matcher::Modified& node) const {
    return keep_by_time(&Entry::modified, node);
  }
  uint64_t operator()(const Matcher::Created& node) const {
    return keep_by_time(&Entry::created, node);
  }

  uint64_t operator()(const Matcher::Kind& node) const {
    // The complement also sets bits of slots that are no candidates; `bits_` clears them.
    return bits_ & (node.folders ? folders() : ~folders());
  }

  uint64_t operator()(const Matcher::ParentIs& node) const {
    return keep(bits_, [&](EntryId id) { return index_.entry(id).parent == node.parent; });
  }

  uint64_t operator()(const Matcher::InSet& node) const { return bits_ & node.members.word(word_); }

  uint64_t operator()(const Matcher::External& node) const {
    // Without a predicate nothing matches, so a Not around this node accepts every candidate.
    if (!context_.content) return 0;
    return keep(bits_, [&](EntryId id) { return context_.content(node.text, id); });
  }

  uint64_t operator()(const Matcher::All& /*node*/) const { return bits_; }
  uint64_t operator()(const Matcher::Nothing& /*node*/) const { return 0; }

  uint64_t operator()(const Matcher::And& node) const {
    uint64_t left = bits_;
    // Each operand sees only what the earlier ones left: of 0b1011, if the first keeps 0b0011, the
    // second tests two entries.
    for (const Matcher& operand : node.operands) left = matches(context_, operand, {word_, left});
    return left;
  }

  uint64_t operator()(const Matcher::Or& node) const {
    uint64_t found = 0;
    for (const Matcher& operand : node.operands) {
      // Entries already found are not asked about again: of 0b1011, if the first operand finds
      // 0b0010, the next gets 0b1001.
      found |= matches(context_, operand, {word_, bits_ & ~found});
    }
    return found;
  }

  uint64_t operator()(const Matcher::Not& node) const {
    return bits_ & ~matches(context_, *node.operand, {word_, bits_});
  }

 private:
  uint64_t folders() const { return index_.folders().word(word_); }

  template <class Test>
  uint64_t keep(uint64_t bits, Test test) const {
    uint64_t kept = 0;
    // Each round clears the lowest set bit. Bit 5 of word 2 is entry 2 * 64 + 5 = 133.
    for (; bits != 0; bits &= bits - 1) {
      const int bit = std::countr_zero(bits);
      // Widened before the shift, since bits go up to 63. The braces want a `bool` from the test.
      kept |= uint64_t{test(static_cast<EntryId>(word_ * BitSet::WORD_BITS + bit))} << bit;
    }
    return kept;
  }

  template <class Test>
  uint64_t keep_by_text(Subject subject, Test test) const {
    if (subject.path) {
      PathWriter& paths = subject.match_case ? context_.stored_paths : context_.folded_paths;
      return keep(bits_, [&](EntryId id) { return test(paths.write_entry_path(id)); });
    }
    if (subject.match_case) return keep(bits_, [&](EntryId id) { return test(index_.name(id)); });
    return keep(bits_, [&](EntryId id) { return test(index_.folded_name(id)); });
  }

  // A time that was not recorded lies in no range, not even an open one.
  uint64_t keep_by_time(int64_t Entry::* field, query::DateRange range) const {
    return keep(bits_, [&](EntryId id) {
      const int64_t time = index_.entry(id).*field;
      // The end is exclusive, unlike that of a size: from 100 to 200 takes 199 but not 200.
      return time != 0 && range.from <= time && time < range.to;
    });
  }

  MatchContext& context_;
  const Index& index_;
  size_t word_;
  uint64_t bits_;
};

}  // namespace

uint64_t matches(MatchContext& context, const Matcher& matcher, Candidates candidates) {
  // This check lets the later operands of an And or Or cost next to nothing once no candidate is
  // left.
  return candidates.bits == 0 ? 0 : std::visit(Evaluator(context, candidates), matcher.node);
}

}  // namespace ruze::core::duvoro
