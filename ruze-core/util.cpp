#include "ruze-core/util.h"

#include <algorithm>

#include "ruze-base/ascii.h"
#include "ruze-base/unicode.h"
#include "ruze-base/utf.h"

namespace ruze::core::util {
namespace {

bool same_ignoring_case(char32_t a, char32_t b) {
  if (a == b) return true;
  std::string lower_a, lower_b;
  append_lower(lower_a, a);
  append_lower(lower_b, b);
  return lower_a == lower_b;
}

}  // namespace

std::string fold_case(std::string_view text) { return to_lower(text); }

std::string normalize_root(std::string_view path) {
  std::string root(trim(path));
  std::ranges::replace(root, '/', '\\');
  if (!root.ends_with('\\')) root += '\\';
  if (root.size() == 3 && root[1] == ':') root[0] = ascii::to_upper(root[0]);
  return root;
}

std::optional<std::string_view> strip_prefix_ignore_case(std::string_view text,
                                                         std::string_view prefix) {
  while (!prefix.empty()) {
    if (text.empty()) return std::nullopt;
    const DecodedChar wanted = decode_utf8(prefix);
    const DecodedChar found = decode_utf8(text);
    if (!same_ignoring_case(wanted.value, found.value)) return std::nullopt;
    prefix.remove_prefix(wanted.size);
    text.remove_prefix(found.size);
  }
  return text;
}

}  // namespace ruze::core::util
