#include "ruze-base/json/writer.h"

#include <fmt/core.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "ruze-base/strings.h"
#include "ruze-base/utf.h"

namespace ruze::json {
namespace {

constexpr size_t INDENT = 2;

// Outside this range a double is written with an exponent.
constexpr double SMALLEST_PLAIN = 1e-5;
constexpr double LARGEST_PLAIN = 1e16;

// The bytes that cannot stand for themselves in a JSON string, and those that start a character
// of several bytes, which must be checked.
constexpr std::array<bool, 256> NEEDS_CARE = [] {
  std::array<bool, 256> table{};
  for (size_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80;
  }
  return table;
}();

void append_escape(std::string& out, uint8_t byte) {
  constexpr std::string_view SPECIAL = "\"\\\b\t\n\f\r";
  constexpr std::string_view LETTERS = "\"\\btnfr";
  constexpr std::string_view HEX_DIGITS = "0123456789abcdef";
  if (const size_t at = SPECIAL.find(static_cast<char>(byte)); at != std::string_view::npos) {
    out += {'\\', LETTERS[at]};
  } else {
    out += {'\\', 'u', '0', '0', HEX_DIGITS[byte >> 4], HEX_DIGITS[byte & 0xF]};
  }
}

// Whether any of eight bytes is one of NEEDS_CARE, in a few steps rather than eight.
bool any_needs_care(uint64_t bytes) {
  constexpr uint64_t ONES = 0x0101'0101'0101'0101;
  constexpr uint64_t HIGH_BITS = 0x8080'8080'8080'8080;
  // Sets the high bit of some byte when a byte of `word` is below `limit`, which is at most 0x80,
  // and only then.
  const auto below = [](uint64_t word, uint8_t limit) { return (word - ONES * limit) & ~word; };
  const uint64_t special =
      below(bytes, 0x20) | below(bytes ^ (ONES * '"'), 1) | below(bytes ^ (ONES * '\\'), 1);
  return ((bytes | special) & HIGH_BITS) != 0;
}

// Copies the runs of bytes that need nothing at once. False, with `out` partly written, when
// `text` is not UTF-8.
bool append_escaped(std::string& out, std::string_view text) {
  size_t copied = 0;
  for (size_t at = 0; at < text.size();) {
    if (uint64_t word; text.size() - at >= sizeof word) {
      std::memcpy(&word, text.data() + at, sizeof word);
      if (!any_needs_care(word)) {
        at += sizeof word;
        continue;
      }
    }
    const auto byte = static_cast<uint8_t>(text[at]);
    if (!NEEDS_CARE[byte]) {
      ++at;
    } else if (byte >= 0x80) {
      const DecodedChar found = decode_utf8(text, at);
      if (!found.valid) return false;
      at += found.size;
    } else {
      out.append(text, copied, at - copied);
      append_escape(out, byte);
      copied = ++at;
    }
  }
  out.append(text, copied);
  return true;
}

}  // namespace

std::string format_double(double number) {
  if (!std::isfinite(number)) return "null";
  const double magnitude = std::abs(number);
  const bool plain = magnitude == 0 || (magnitude >= SMALLEST_PLAIN && magnitude < LARGEST_PLAIN);
  const auto format = plain ? std::chars_format::fixed : std::chars_format::scientific;
  char buffer[32];
  const std::string text(buffer, std::to_chars(buffer, std::end(buffer), number, format).ptr);
  if (plain) return text.contains('.') ? text : text + ".0";
  const size_t sign = text.find('e') + 1;
  return fmt::format("{}{}{}", text.substr(0, sign), text[sign] == '-' ? "-" : "",
                     strip_leading(std::string_view(text).substr(sign), "+-0"));
}

Writer& Writer::key(std::string_view name) {
  string(name);
  out_ += layout_ == Layout::Indented ? ": " : ":";
  after_key_ = true;
  return *this;
}

Writer& Writer::raw(std::string_view text) {
  start_item();
  out_ += text;
  return *this;
}

Writer& Writer::open(char bracket) {
  start_item();
  out_ += bracket;
  ++depth_;
  has_items_ = false;
  return *this;
}

Writer& Writer::close(char bracket) {
  --depth_;
  if (has_items_) new_line();
  out_ += bracket;
  has_items_ = true;
  return *this;
}

Writer& Writer::string(std::string_view text) {
  start_item();
  out_ += '"';
  // One stray byte must not make a whole reply unreadable.
  if (const size_t start = out_.size(); !append_escaped(out_, text)) {
    out_.resize(start);
    append_escaped(out_, utf8_lossy(text));
  }
  out_ += '"';
  return *this;
}

Writer& Writer::tree(const Value& item) {
  if (item.is_object()) return value(item.get_ref<const Value::object_t&>());
  if (item.is_array()) return value(item.get_ref<const Value::array_t&>());
  if (item.is_string()) return value(item.get_ref<const std::string&>());
  if (item.is_boolean()) return value(item.get<bool>());
  if (item.is_number_unsigned()) return value(item.get<uint64_t>());
  if (item.is_number_integer()) return value(item.get<int64_t>());
  if (item.is_number_float()) return value(item.get<double>());
  return null();
}

void Writer::start_item() {
  if (std::exchange(after_key_, false) || depth_ == 0) return;
  if (std::exchange(has_items_, true)) out_ += ',';
  new_line();
}

void Writer::new_line() {
  if (layout_ == Layout::Indented) out_.append("\n").append(depth_ * INDENT, ' ');
}

}  // namespace ruze::json
