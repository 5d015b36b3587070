/*
 * Reads values by recursive descent over the scanner's tokens and words each mismatch by what was
 * found and what was expected. The typed readers peek at the next byte to choose between reading
 * and reporting. Arrays and objects share one loop that checks brackets and commas and leaves each
 * element to a callback, which takes it from the same reader. A fault travels up through `TRY`, so
 * it keeps the position at which it arose.
 */
#include "ruze-base/json/reader.h"

#include <nlohmann/json.hpp>

#include "ruze-base/json/writer.h"

namespace ruze::json {
namespace {

// Also bounds the recursion of `read_value`: 127 open brackets are accepted, the 128th is a fault.
constexpr size_t MAX_DEPTH = 127;
constexpr std::string_view EOF_IN_OBJECT = "EOF while parsing an object";

std::string describe(const Value& found) {
  if (found.is_object()) return "map";
  if (found.is_array()) return "sequence";
  if (found.is_null()) return "null";
  if (found.is_string()) return "string " + to_text(found);
  const char* kind = found.is_boolean()        ? "boolean"
                     : found.is_number_float() ? "floating point"
                                               : "integer";
  return fmt::format("{} `{}`", kind, to_text(found));
}

}  // namespace

struct Reader::Brackets {
  char closing;
  std::string_view unfinished;
};

std::string invalid_type(const Value& found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(found), expected);
}

Result<uint64_t> to_unsigned(const Value& found, uint64_t max, std::string_view expected) {
  if (!found.is_number_integer()) return fail(Error(invalid_type(found, expected)));
  // The sign is tested first because converting a negative number wraps: -1 would become
  // 18446744073709551615 and pass when `max` is that large.
  if ((!found.is_number_unsigned() && found.get<int64_t>() < 0) || found.get<uint64_t>() > max) {
    return fail("invalid value: {}, expected {}", describe(found), expected);
  }
  return found.get<uint64_t>();
}

Result<Value> Reader::read_scalar(std::string_view expected) {
  const std::optional<char> first = scanner_.peek();
  // `describe` gives only the kind of a container, so an empty one serves for the message and the
  // real one is not parsed.
  if (first == '{') return fault_ahead(invalid_type(Value::object(), expected));
  if (first == '[') return fault_ahead(invalid_type(Value::array(), expected));
  return scanner_.scalar();
}

// Reads the unwanted scalar in full, both to quote it and to let a syntax fault inside it win:
// `tru` where a string is expected reports the end of the text, not a type.
std::unexpected<Error> Reader::wrong_type(std::string_view expected) {
  const Result<Value> found = read_scalar(expected);
  return found ? fault(invalid_type(*found, expected)) : fail(found.error());
}

Result<bool> Reader::read_bool() {
  const std::optional<char> first = scanner_.peek();
  if (first != 't' && first != 'f') return wrong_type("a boolean");
  return TRY(scanner_.scalar()).get<bool>();
}

Result<std::string> Reader::read_string() {
  if (scanner_.peek() != '"') return wrong_type("a string");
  return scanner_.string();
}

Result<double> Reader::read_double() {
  const Value found = TRY(read_scalar("f64"));
  // Integers pass too: `3` reads as 3.0.
  if (!found.is_number()) return fault(invalid_type(found, "f64"));
  return found.get<double>();
}

Result<uint64_t> Reader::read_unsigned(uint64_t max, std::string_view expected) {
  const Result<uint64_t> number = to_unsigned(TRY(read_scalar(expected)), max, expected);
  // `to_unsigned` knows no position; `fault` adds that of the number's last byte.
  return number ? number : fault(number.error().full());
}

Result<Value> Reader::read_value() {
  if (!at_array() && scanner_.peek() != '{') return scanner_.scalar();
  Value value = at_array() ? Value::array() : Value::object();
  const auto add_element = [&]() -> Result<> {
    value.push_back(TRY(read_value()));
    return {};
  };
  const auto add_member = [&](const std::string& key) -> Result<> {
    value[key] = TRY(read_value());
    return {};
  };
  TRY(value.is_array() ? read_array(add_element) : read_object("a map", add_member));
  return value;
}

// The caller must have peeked the opening bracket, since the first step takes it unchecked.
// `read_item` must consume its whole item, or the loop finds something other than a comma or the
// closing bracket.
Result<> Reader::read_items(const Brackets& brackets, const std::function<Result<>()>& read_item) {
  scanner_.advance();
  if (++depth_ > MAX_DEPTH) return fault("recursion limit exceeded");
  for (bool first = true; scanner_.peek() != brackets.closing; first = false) {
    if (!scanner_.peek()) return fault(brackets.unfinished);
    if (!first) {
      if (scanner_.peek() != ',') {
        return fault_ahead(fmt::format("expected `,` or `{}`", brackets.closing));
      }
      scanner_.advance();
      // With `[1,]` the comma is taken and `]` comes next, so the fault falls on the bracket.
      // Without this test the loop would end there and accept the text.
      if (scanner_.peek() == brackets.closing) return fault_ahead("trailing comma");
      if (!scanner_.peek()) return fault("EOF while parsing a value");
    }
    TRY(read_item());
  }
  scanner_.advance();
  --depth_;
  return {};
}

Result<> Reader::read_array(const std::function<Result<>()>& read_element) {
  if (!at_array()) return wrong_type("a sequence");
  return read_items({']', "EOF while parsing a list"}, read_element);
}

Result<> Reader::read_object(std::string_view expected,
                             const std::function<Result<>(const std::string&)>& read_member,
                             const std::function<Result<>(const std::string&)>& on_key) {
  if (scanner_.peek() != '{') return wrong_type(expected);
  return read_items({'}', EOF_IN_OBJECT}, [&]() -> Result<> {
    if (scanner_.peek() != '"') return fault_ahead("key must be a string");
    const std::string key = TRY(scanner_.string());
    // Must come before the next `peek`, which skips white space and would move the reported
    // position past the key.
    if (on_key) TRY(on_key(key));
    if (!scanner_.peek()) return fault(EOF_IN_OBJECT);
    if (scanner_.peek() != ':') return fault_ahead("expected `:`");
    scanner_.advance();
    return read_member(key);
  });
}

Result<> Reader::finish() {
  if (scanner_.peek()) return fault_ahead("trailing characters");
  return {};
}

Result<Value> parse(std::string_view text, Positions positions) {
  Reader reader(text, positions);
  Value value = TRY(reader.read_value());
  TRY(reader.finish());
  return value;
}

}  // namespace ruze::json
