#include "app/updater/client/semantic_version.h"

#include <algorithm>
#include <optional>

#include "ruze-base/ascii.h"
#include "ruze-base/strings.h"

namespace ruze::app::updater {
namespace {

// Cuts `text` at its first `mark` and gives the dotted pieces that stood behind it.
std::vector<std::string_view> cut_suffix(std::string_view& text, char mark) {
  const size_t at = text.find(mark);
  if (at == std::string_view::npos) return {};
  const std::string_view suffix = text.substr(at + 1);
  text = text.substr(0, at);
  return split(suffix, '.');
}

bool is_identifier(std::string_view piece) {
  return !piece.empty() &&
         std::ranges::all_of(piece, [](char c) { return ascii::is_alphanumeric(c) || c == '-'; });
}

std::optional<uint64_t> number_of(std::string_view piece) {
  if (piece.size() > 1 && piece.starts_with('0')) return std::nullopt;
  return parse_number<uint64_t>(piece);
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  const auto invalid = fail("\"{}\" is not a version", text);
  SemanticVersion version;
  version.text_ = text;
  if (!std::ranges::all_of(cut_suffix(text, '+'), is_identifier)) return invalid;

  for (const std::string_view piece : cut_suffix(text, '-')) {
    if (const auto number = number_of(piece)) {
      version.pre_release_.emplace_back(*number);
    } else if (is_identifier(piece) && !std::ranges::all_of(piece, ascii::is_digit)) {
      version.pre_release_.emplace_back(std::string(piece));
    } else {
      return invalid;
    }
  }
  for (const std::string_view piece : split(text, '.')) {
    const auto number = number_of(piece);
    if (!number) return invalid;
    version.numbers_.push_back(*number);
  }
  if (version.numbers_.size() != 3) return invalid;
  return version;
}

std::weak_ordering SemanticVersion::operator<=>(const SemanticVersion& other) const {
  if (numbers_ != other.numbers_) return numbers_ <=> other.numbers_;
  // A release comes after its pre-releases.
  if (pre_release_.empty() != other.pre_release_.empty()) {
    return pre_release_.empty() <=> other.pre_release_.empty();
  }
  return pre_release_ <=> other.pre_release_;
}

}  // namespace ruze::app::updater
