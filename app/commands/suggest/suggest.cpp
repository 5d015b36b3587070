/*
 * Builds the suggestion list for the search box. History entries come first and replace the whole
 * text. After them the token at the cursor is completed with keywords, values, folders or names
 * that replace only that token. Which of these are tried depends on whether the token begins with
 * a known keyword and its colon. The token's suggestions all pass through one function that
 * enforces the overall limit and drops repeats.
 */
#include "app/commands/suggest/suggest.h"

#include "app/commands/suggest/folder_completions.h"
#include "app/commands/suggest/token.h"
#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"
#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"
#include "ruze-core/search/duvoro.h"

namespace ruze::app {
namespace {

constexpr size_t MAX_SUGGESTIONS = 12;
constexpr size_t MAX_NAMES = 8;
constexpr size_t MAX_HISTORY_WHEN_BLANK = 8;
constexpr size_t MAX_HISTORY_WHEN_TYPING = 4;

constexpr std::string_view SUGGEST_KEYWORDS[] = {
    "ext:",  "size:",   "dm:", "dc:",    "path:",   "nopath:",   "folder:", "file:",
    "case:", "nocase:", "ww:", "regex:", "parent:", "infolder:", "content:"};
constexpr std::string_view DATE_WORDS[] = {"today",     "yesterday", "thisweek", "lastweek",
                                           "thismonth", "lastmonth", "thisyear", "lastyear"};
constexpr std::string_view SIZE_PRESETS[] = {">1mb", ">10mb", ">100mb",
                                             ">1gb", "<1kb",  "1mb..10mb"};

// Compares exactly, so a caller that wants to ignore case passes a lower-cased prefix. An empty
// prefix matches every word, up to the limit.
template <class Words>
std::vector<std::string> starting_with(const Words& words, std::string_view prefix) {
  std::vector<std::string> found;
  for (const std::string_view word : words) {
    if (word.starts_with(prefix) && found.size() < MAX_SUGGESTIONS) found.emplace_back(word);
  }
  return found;
}

// The quotes keep a text with spaces together as one token: a b.txt becomes "a b.txt".
std::string quote_if_spaced(const std::string& text) {
  return text.contains(' ') && !text.starts_with('"') ? fmt::format("\"{}\"", text) : text;
}

std::vector<Suggestion> history_suggestions(const std::vector<std::string>& history,
                                            std::string_view text) {
  const std::string lower = to_lower(text);
  const size_t limit = is_blank(text) ? MAX_HISTORY_WHEN_BLANK : MAX_HISTORY_WHEN_TYPING;
  std::vector<Suggestion> list;
  for (const std::string& query : history) {
    // A query equal to the typed text is skipped, since choosing it would change nothing.
    if (list.size() == limit || query == text || !to_lower(query).starts_with(lower)) continue;
    // The range covers the whole box, in UTF-16 units: for "Ąb" it ends at 2, although the text
    // has 3 bytes.
    list.push_back({query, query, "history", 0, to_utf16(text).size()});
  }
  return list;
}

// Adds the suggestions that replace one token.
class Completer {
 public:
  // Takes the index lock and holds it for the life of the object. The token is a view into the
  // typed text, which must live as long.
  Completer(AppState& state, Token token, std::vector<Suggestion>& list)
      : state_(state), index_(state.index.read()), token_(token), list_(list) {}

  void complete() {
    const std::string negation = token_.text.starts_with('!') ? "!" : "";
    const std::string_view word = token_.text.substr(negation.size());
    if (word.empty()) return;
    // "dm:to" gives "dm:". Without a colon npos + 1 wraps to 0, and the empty keyword is not in
    // the list.
    const std::string_view up_to_colon = word.substr(0, word.find(':') + 1);
    // Lower-casing ASCII keeps the length, so the keyword's size also cuts the word as typed at
    // the right place.
    const std::string keyword = ascii::to_lower(up_to_colon);
    if (std::ranges::count(SUGGEST_KEYWORDS, keyword) == 0) return complete_word(negation, word);
    complete_value(negation + std::string(up_to_colon), keyword, word.substr(keyword.size()));
  }

 private:
  // In all of these, `head` is the start of the token, which stays as it was typed.

  void complete_word(const std::string& head, std::string_view word) {
    push_words(head, "", starting_with(SUGGEST_KEYWORDS, ascii::to_lower(word)), "keyword");
    if (word.contains('\\')) return push_folders(head, word);
    // Counts characters, not bytes: "Ą" takes two bytes and is still one character.
    const bool is_one_character = decode_utf8(word).size == word.size();
    // Windows allows none of these characters in a file name, so no name could complete such a
    // word.
    if (is_one_character || word.find_first_of("?*\"<>|") != std::string_view::npos) return;
    for (const std::string& name : core::duvoro::name_completions(*index_, word, MAX_NAMES)) {
      push_suggestion(name, head + quote_if_spaced(name), "name");
    }
  }

  // A keyword without a branch here, such as "case:" or "content:", gets no suggestions for its
  // value.
  void complete_value(const std::string& head, const std::string& keyword, std::string_view value) {
    if (keyword == "dm:" || keyword == "dc:") {
      push_words(head, keyword, starting_with(DATE_WORDS, ascii::to_lower(value)), "keyword");
    } else if (keyword == "size:") {
      push_words(head, keyword, starting_with(SIZE_PRESETS, value), "keyword");
    } else if (keyword == "ext:") {
      // Only the part after the last semicolon is completed. For "EXT:jpg;pn" and a known "png",
      // the label reads "ext:jpg;png" and the inserted text "EXT:jpg;png".
      const std::string listed(value.substr(0, value.rfind(';') + 1));
      const auto known = state_.ext_cache.extensions(*index_, state_.clock);
      push_words(head + listed, keyword + listed,
                 starting_with(known, to_lower(value.substr(listed.size()))), "ext");
    } else if (keyword == "path:" || keyword == "parent:" || keyword == "infolder:") {
      push_folders(head, value);
    }
  }

  void push_words(const std::string& head, const std::string& label_head,
                  const std::vector<std::string>& words, std::string_view kind) {
    for (const std::string& word : words) push_suggestion(label_head + word, head + word, kind);
  }

  void push_folders(const std::string& head, std::string_view typed) {
    // While a path is being typed, its opening quote may stand without a closing one. Both are
    // taken off for the lookup, and quote_if_spaced adds them again where needed.
    const std::string_view unquoted = strip_trailing(strip_leading(typed, "\""), "\"");
    for (const std::string& path : folder_completions(*index_, unquoted)) {
      push_suggestion(path, head + quote_if_spaced(path), "folder");
    }
  }

  void push_suggestion(std::string label, std::string insert, std::string_view kind) {
    // The start is compared as well, because a history entry with the same text replaces another
    // range when the token begins later in the box.
    const bool is_repeat = std::ranges::any_of(list_, [&](const Suggestion& earlier) {
      return earlier.insert == insert && earlier.start == token_.start;
    });
    if (list_.size() == MAX_SUGGESTIONS || is_repeat || insert == token_.text) return;
    list_.push_back({std::move(label), std::move(insert), kind, token_.start, token_.end});
  }

  AppState& state_;
  RwGuarded<core::Index>::Reader index_;
  Token token_;
  std::vector<Suggestion>& list_;
};

}  // namespace

void write_json(json::Writer& out, const Suggestion& suggestion) {
  out.begin_object().member("label", suggestion.label).member("insert", suggestion.insert);
  out.member("kind", suggestion.kind);
  out.member("start", suggestion.start).member("end", suggestion.end).end_object();
}

std::vector<Suggestion> suggest(AppState& state, std::string_view text, uint64_t cursor) {
  // The settings lock ends with this statement, before the Completer locks the index.
  std::vector<Suggestion> list = history_suggestions(state.settings.read()->history, text);
  Completer(state, token_at(text, cursor), list).complete();
  return list;
}

}  // namespace ruze::app
