#include "ruze-content/extract/markup_syntax.h"

#include <algorithm>

#include "ruze-base/ascii.h"
#include "ruze-base/utf.h"

namespace ruze::content::markup {
namespace {

// The first `size` bytes, or all there are. The `skipped` bytes after them go as well.
std::string_view take(std::string_view& rest, size_t size, size_t skipped = 0) {
  const std::string_view taken = rest.substr(0, size);
  rest.remove_prefix(std::min(taken.size() + skipped, rest.size()));
  return taken;
}

constexpr std::string_view QUOTES = "\"'";

// Where the first of `ends` stands in `text` from `at` on, outside quoted stretches.
size_t find_unquoted(std::string_view text, size_t at, std::string_view ends) {
  for (; at < text.size() && !ends.contains(text[at]); ++at) {
    if (!QUOTES.contains(text[at])) continue;
    at = text.find(text[at], at + 1);
    if (at == std::string_view::npos) break;
  }
  return at;
}

// Where the "]" that closes an internal subset starting at `at` stands, or npos. Its declarations
// quote what they declare, and a quoted value, a comment or a processing instruction can hold a
// "]" or a ">" that ends nothing.
size_t subset_end(std::string_view text, size_t at) {
  while ((at = text.find_first_of("]<\"'", at)) != std::string_view::npos) {
    const std::string_view from = text.substr(at);
    size_t end = at;
    if (from.starts_with(']')) return at;
    if (QUOTES.contains(from.front())) {
      end = text.find(from.front(), at + 1);
    } else if (from.starts_with(COMMENT_START)) {
      end = text.find("-->", at + COMMENT_START.size());
    } else if (from.starts_with("<?")) {
      end = text.find("?>", at + 2);
    }
    if (end == std::string_view::npos) return end;
    at = end + 1;
  }
  return at;
}

}  // namespace

std::string_view take_text(std::string_view& rest) { return take(rest, rest.find('<')); }

std::string_view take_text(std::string_view& rest, size_t max_size) {
  return take(rest, text_within(rest.substr(0, rest.find('<')), max_size).size());
}

std::string_view text_within(std::string_view text, size_t max_size) {
  // "&" and a name of up to 11 bytes, then ";".
  constexpr size_t MAX_REFERENCE_SIZE = 13;
  max_size = std::max(max_size, MAX_REFERENCE_SIZE);
  if (text.size() <= max_size) return text;
  const size_t reference = text.substr(0, max_size).rfind('&');
  const bool splits = reference != std::string_view::npos &&
                      max_size - reference < MAX_REFERENCE_SIZE &&
                      !text.substr(reference, max_size - reference).contains(';');
  // Nor a character, of which the output would keep a broken start.
  return splits ? text.substr(0, reference) : truncate_utf8(text, max_size);
}

std::string_view take_section(std::string_view& rest, std::string_view start,
                              std::string_view end) {
  rest.remove_prefix(start.size());
  return take(rest, rest.find(end), end.size());
}

std::string_view take_tag(std::string_view& rest) {
  rest.remove_prefix(1);
  return take(rest, find_unquoted(rest, 0, ">"), 1);
}

bool starts_doctype(std::string_view rest) {
  return ascii::starts_with_ignoring_case(rest, "<!DOCTYPE");
}

std::string_view take_doctype(std::string_view& rest) {
  rest.remove_prefix(1);
  size_t end = find_unquoted(rest, 0, "[>");
  if (end < rest.size() && rest[end] == '[') {
    end = subset_end(rest, end + 1);
    if (end != std::string_view::npos) end = rest.find('>', end);
  }
  return take(rest, end, 1);
}

std::string_view take_word(std::string_view& rest, std::string_view other_ends) {
  const auto end = std::ranges::find_if(
      rest, [&](char c) { return (c <= ' ' && SPACES.contains(c)) || other_ends.contains(c); });
  return take(rest, end - rest.begin());
}

}  // namespace ruze::content::markup
