// Writes JSON text member by member, in the caller's order. One thread at a time.
#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>

#include "ruze-base/json/value.h"

namespace ruze::json {

enum class Layout { Compact, Indented };

class Writer {
 public:
  explicit Writer(Layout layout = Layout::Compact) : layout_(layout) {}

  Writer& begin_object() { return open('{'); }
  Writer& end_object() { return close('}'); }
  Writer& begin_array() { return open('['); }
  Writer& end_array() { return close(']'); }
  Writer& key(std::string_view name);

  Writer& null() { return raw("null"); }
  // `text` is already JSON.
  Writer& raw(std::string_view text);

  // Booleans, numbers, texts, `Value`s, optionals (null when empty), maps and lists of those, and
  // every type with a function `write_json(Writer&, const T&)` in its own namespace.
  template <class T>
  Writer& value(const T& item);

  template <class T>
  Writer& member(std::string_view name, const T& item) {
    return key(name).value(item);
  }

  std::string take() { return std::move(out_); }

 private:
  Writer& open(char bracket);
  Writer& close(char bracket);
  Writer& string(std::string_view text);
  Writer& tree(const Value& item);
  void start_item();
  void new_line();

  Layout layout_;
  std::string out_;
  size_t depth_ = 0;
  bool has_items_ = false;  // of the innermost open object or array
  bool after_key_ = false;
};

// The shortest text that reads back as the same double: 280.0, 0.25, 1e16, 1.5e-7. JSON has no
// infinities and no NaN: they give null.
std::string format_double(double number);

template <class T>
Writer& Writer::value(const T& item) {
  if constexpr (std::same_as<T, Value>) {
    return tree(item);
  } else if constexpr (requires { write_json(*this, item); }) {
    write_json(*this, item);
    return *this;
  } else if constexpr (std::same_as<T, bool>) {
    return raw(item ? "true" : "false");
  } else if constexpr (std::integral<T>) {
    char digits[24];
    return raw(std::string_view(digits, std::to_chars(digits, std::end(digits), item).ptr));
  } else if constexpr (std::floating_point<T>) {
    return raw(format_double(item));
  } else if constexpr (std::convertible_to<const T&, std::string_view>) {
    return string(item);
  } else if constexpr (requires { item.has_value(); }) {
    return item ? value(*item) : null();
  } else if constexpr (requires { typename T::mapped_type; }) {
    begin_object();
    for (const auto& [name, element] : item) member(name, element);
    return end_object();
  } else {
    begin_array();
    for (const auto& element : item) value(element);
    return end_array();
  }
}

template <class T>
std::string to_text(const T& item, Layout layout = Layout::Compact) {
  return Writer(layout).value(item).take();
}

}  // namespace ruze::json
