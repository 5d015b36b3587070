#include "ruze-content/extract/text.h"

#include <algorithm>

#include "ruze-base/strings.h"
#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"

namespace ruze::content::text {
namespace {

constexpr size_t HEAD_CHARACTERS = 2000;

constexpr bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

void push_separator(std::string& out, char separator) {
  if (!out.empty() && !is_whitespace(decode_utf8_before(out, out.size()).value)) out += separator;
}

void push_break(std::string& out, char separator) {
  if (separator != '\n') return push_separator(out, separator);
  pop_trailing(out, " \t");
  if (!out.empty() && out.back() != '\n') out += '\n';
}

void pop_trailing(std::string& out, std::string_view characters) {
  out.resize(strip_trailing(out, characters).size());
}

void cut_to(std::string& out, size_t max_size) { out.resize(truncate_utf8(out, max_size).size()); }

std::string make_head(std::string_view text) {
  std::string head;
  head.reserve(std::min(text.size(), 2 * HEAD_CHARACTERS));
  size_t written = 0;
  bool after_blank = false;
  for (size_t at = 0; at < text.size() && written < HEAD_CHARACTERS;) {
    const DecodedChar found = decode_utf8(text, at);
    at += found.size;
    if (is_whitespace(found.value) || is_control(found.value)) {
      after_blank = written > 0;
      continue;
    }
    if (after_blank) head += ' ';
    append_utf8(head, found.value);
    written += after_blank ? 2 : 1;
    after_blank = false;
  }
  return head;
}

}  // namespace ruze::content::text
