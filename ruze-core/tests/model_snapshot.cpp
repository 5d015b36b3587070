/*
 * Answers searches and completions by going through one plain row for each record of the model's
 * volumes. The Snapshot constructor works out the names, paths, ancestors and totals of the rows,
 * and the rest only reads them, so a snapshot shows the volumes as they were when it was made. A
 * search keeps the rows that pass both the options and the query tree, then sorts them. Rows carry
 * the ids of the real index, so that results can be compared id by id.
 */
#include <re2/re2.h>

#include <algorithm>
#include <tuple>

#include "ruze-base/utf.h"
#include "ruze-core/tests/model.h"
#include "ruze-core/util.h"

namespace ruze::core::model {
namespace {

// A text whose bytewise order is the natural order of `text`: each number is padded to a fixed
// width and followed by the count of its digits.
std::string natural(const std::string& text) {
  // The number in "a9" becomes 39 zeros, "9" and the byte 1, that in "a10" 38 zeros, "10" and the
  // byte 2, so 9 sorts before 10. "1" and "01" pad to the same 40 digits, and the count puts "1"
  // first. A run may have at most 40 digits.
  std::string key;
  for (size_t at = 0; at < text.size();) {
    const size_t digits = std::min(text.find_first_not_of("0123456789", at), text.size()) - at;
    if (digits == 0) key += text[at++];
    if (digits > 0) key += std::string(40 - digits, '0') + text.substr(at, digits) + char(digits);
    at += digits;
  }
  return key;
}

// Folders sort first, as false is less than true. Names that differ in case alone share
// natural_name and are told apart by their bytes, and the id settles what is left, so no two rows
// tie.
auto name_key(const Row& row) { return std::tie(row.is_file, row.natural_name, row.name, row.id); }

std::string extension(const Row& row) {
  return row.folded.contains('.') ? row.folded.substr(row.folded.rfind('.') + 1) : "";
}

bool is_below(const Row& row, const std::vector<EntryId>& folders) {
  return std::ranges::find_first_of(row.ancestors, folders) != row.ancestors.end();
}

bool fits(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  // The star first stands for nothing; failing that, it takes one character and stays in the
  // pattern. With "*b" and "ab", "b" does not fit "ab", so the star takes the a, and then "b" fits
  // the rest.
  if (pattern[0] == '*' && fits(pattern.substr(1), text)) return true;
  if (text.empty()) return false;
  const std::string_view after_character = text.substr(decode_utf8(text).size);
  if (pattern[0] == '*') return fits(pattern, after_character);
  if (pattern[0] == '?') return fits(pattern.substr(1), after_character);
  return pattern[0] == text[0] && fits(pattern.substr(1), text.substr(1));
}

bool has_word(const std::string& text, const std::string& word) {
  const std::string spaced = " " + text + " ";
  const auto separates = [](uint8_t byte) { return byte < 0x80 && !isalnum(byte) && byte != '_'; };
  // The space in front shifts the text by one: the match of "b" at 2 in "a b" has spaced[2] before
  // it and spaced[4] after it. The loop moves on by the length of the word, which must not be
  // zero.
  for (size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += word.size()) {
    if (separates(spaced[at]) && separates(spaced[at + word.size() + 1])) return true;
  }
  return false;
}

// Decides whether one row fits a query: std::visit picks the overload for the node at hand, and
// And, Or and Not come back through the one for Query.
struct Judge {
  const Snapshot& snapshot;
  const DuvoroOptions& options;
  const ContentPredicate& content;
  const Row& row;

  static bool on(Tri toggle, bool otherwise) {
    return toggle == Tri::On || (toggle == Tri::Inherit && otherwise);
  }
  const std::string& subject(bool exact, bool path) const {
    return path ? (exact ? row.path : row.folded_path) : (exact ? row.name : row.folded);
  }
  bool is_at(EntryId folder, const std::string& path) const {
    return snapshot.rows.at(folder).folded_path == util::fold_case(path);
  }

  bool operator()(const Query& query) const { return std::visit(*this, query.node); }
  bool operator()(const Query::Text& node) const {
    const bool exact = on(node.toggles.match_case, options.match_case);
    const std::string needle = exact ? node.text : util::fold_case(node.text);
    const std::string& text =
        subject(exact, on(node.toggles.path, options.match_path || needle.contains('\\')));
    // A pattern with wildcards must fit the whole name or path, and whole_word has no say in it; a
    // plain needle may lie anywhere.
    if (needle.contains('*') || needle.contains('?')) return fits(needle, text);
    return on(node.toggles.whole_word, options.whole_word) ? has_word(text, needle)
                                                           : text.contains(needle);
  }
  bool operator()(const Query::Regex& node) const {
    // Kept between calls, so that a pattern is compiled once and not for each row. The (?i) prefix
    // is part of the key, which keeps the two case modes apart.
    static std::map<std::string, RE2> compiled;
    const bool exact = on(node.toggles.match_case, options.match_case);
    const std::string pattern = (exact ? "" : "(?i)") + node.pattern;
    return RE2::PartialMatch(subject(exact, on(node.toggles.path, options.match_path)),
                             compiled.try_emplace(pattern, pattern).first->second);
  }
  bool operator()(const Query::Ext& node) const {
    return row.is_file && std::ranges::count(node.extensions, extension(row)) > 0;
  }
  bool operator()(const Query::Size& node) const {
    return row.shown_size() >= node.min && row.shown_size() <= node.max;
  }
  bool operator()(const Query::Modified& node) const {
    // Zero never fits, even if the range holds it. `to` itself is outside, so ranges that meet
    // share no moment.
    return row.meta.modified != 0 && row.meta.modified >= node.from && row.meta.modified < node.to;
  }
  bool operator()(const Query::Created& node) const {
    return row.meta.created != 0 && row.meta.created >= node.from && row.meta.created < node.to;
  }
  bool operator()(const Query::Kind& node) const { return row.meta.is_dir == node.folders; }
  bool operator()(const Query::Parent& node) const {
    return !row.ancestors.empty() && is_at(row.ancestors.back(), node.path);
  }
  bool operator()(const Query::InFolder& node) const {
    return std::ranges::any_of(row.ancestors, [&](EntryId id) { return is_at(id, node.path); });
  }
  bool operator()(const Query::Content& node) const { return content(node.text, row.id); }
  bool operator()(const Query::All& /*node*/) const { return true; }
  bool operator()(const Query::And& node) const {
    return std::ranges::all_of(node.operands, *this);
  }
  bool operator()(const Query::Or& node) const { return std::ranges::any_of(node.operands, *this); }
  bool operator()(const Query::Not& node) const { return !(*this)(*node.operand); }
};

bool is_allowed(const Row& row, const DuvoroOptions& options) {
  // The root of a volume never counts as hidden, whatever its attributes. A folder in `scope` does
  // not admit itself, whereas an excluded one goes together with what lies below it.
  const bool hidden = (row.meta.attributes & 6) != 0 && !row.ancestors.empty();
  return (row.is_file ? options.files : options.folders) && (options.hidden || !hidden) &&
         (options.scope.empty() || is_below(row, options.scope)) &&
         !is_below(row, options.exclude) && std::ranges::count(options.exclude, row.id) == 0;
}

}  // namespace

Snapshot::Snapshot(const Volumes& volumes, const Index& index) {
  for (const auto& [root, volume] : volumes) {
    const VolumeId volume_id = index.find_volume(root).value();
    for (const auto& [key, record] : volume.records) {
      Row row{index.lookup_key(volume_id, key).value(), record.meta, !record.meta.is_dir,
              record.name};
      row.folded = util::fold_case(row.name);
      row.natural_name = natural(row.folded);
      // Climbs to the root, putting each step in front: for b in a, the path grows from b to a\b
      // and the ancestors from {a} to {root, a}. The parents must lead to ROOT_KEY, or the climb
      // would throw or never end.
      for (const Record* at = &record; at->key != ROOT_KEY;
           at = &volume.records.at(at->parent_key)) {
        row.path = at->name + (row.path.empty() ? "" : "\\") + row.path;
        row.ancestors.insert(row.ancestors.begin(), *index.lookup_key(volume_id, at->parent_key));
      }
      row.path = root + row.path;
      row.folded_path = util::fold_case(row.path);
      rows[row.id] = row;
    }
  }
  for (auto& [id, row] : rows) {
    if (!row.is_file) continue;
    // A file counts for itself too, so its own totals are its size and 1, plus those of files
    // below it.
    std::vector<EntryId> owners = row.ancestors;
    owners.push_back(id);
    for (const EntryId owner : owners) {
      rows[owner].total_size += row.meta.size;
      ++rows[owner].file_count;
    }
  }
}

// Whether the folder that holds `a` comes before the one that holds `b`. What lies below a file
// comes last.
bool Snapshot::folder_precedes(const Row& a, const Row& b) const {
  const auto below_a_file = [&](const Row& row) {
    return std::ranges::any_of(row.ancestors, [&](EntryId id) { return rows.at(id).is_file; });
  };
  if (below_a_file(a) || below_a_file(b)) return !below_a_file(a);
  // A list that is the start of another is the lesser one, so what lies directly in a folder comes
  // before what lies in its subfolders.
  return std::ranges::lexicographical_compare(a.ancestors, b.ancestors, [&](EntryId x, EntryId y) {
    const Row &first = rows.at(x), &second = rows.at(y);
    return first.ancestors.empty() ? first.folded_path < second.folded_path
                                   : name_key(first) < name_key(second);
  });
}

bool Snapshot::precedes(const Row& a, const Row& b, SortKey key) const {
  // The dot puts a file without an extension after the folders, whose type is empty.
  const auto type = [](const Row& row) { return row.is_file ? "." + natural(extension(row)) : ""; };
  if (key == SortKey::Path) return folder_precedes(a, b);
  if (key == SortKey::Ext) return type(a) < type(b);
  if (key == SortKey::Size) return a.shown_size() < b.shown_size();
  if (key == SortKey::Modified) return a.meta.modified < b.meta.modified;
  return key == SortKey::Created && a.meta.created < b.meta.created;
}

EntryIds Snapshot::search(const ParsedQuery& query, const DuvoroOptions& options,
                          const ContentPredicate& content) const {
  std::vector<const Row*> found;
  for (const auto& [id, row] : rows) {
    if (is_allowed(row, options) &&
        (!query.root || Judge{*this, options, content, row}(*query.root))) {
      found.push_back(&row);
    }
  }
  std::ranges::sort(found, [](auto* a, auto* b) { return name_key(*a) < name_key(*b); });
  // A stable sort keeps rows with equal keys in name order. Reversing afterwards turns the order
  // of such ties round as well.
  std::ranges::stable_sort(found, [&](auto* a, auto* b) { return precedes(*a, *b, options.sort); });
  if (options.descending) std::ranges::reverse(found);
  EntryIds ids;
  for (const Row* row : found) ids.push_back(row->id);
  return ids;
}

std::vector<std::string> Snapshot::completions(const std::string& prefix, size_t max_count) const {
  std::map<std::string, std::vector<std::string>> spellings;
  for (const auto& [id, row] : rows) {
    if (row.folded.starts_with(util::fold_case(prefix)))
      spellings[row.natural_name].push_back(row.name);
  }
  std::multimap<size_t, std::string, std::greater<>> by_count;
  // Greater counts come first, and equal ones stay in the natural order in which they are added
  // here. The front spelling is the one with the lowest id.
  for (const auto& [name, all] : spellings) by_count.emplace(all.size(), all.front());
  std::vector<std::string> names;
  for (const auto& [count, name] : by_count) {
    if (names.size() < max_count) names.push_back(name);
  }
  return names;
}

}  // namespace ruze::core::model
