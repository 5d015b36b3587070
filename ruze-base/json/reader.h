// Reads JSON text against the shape that the caller expects, front to back, so that the first fault
// in the text is the one reported. The messages are part of the product: users see them in the log
// and on the page. One thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ruze-base/json/scanner.h"

namespace ruze::json {

class Reader {
 public:
  explicit Reader(std::string_view text, Positions positions = Positions::Report)
      : scanner_(text, positions) {}

  Result<bool> read_bool();
  Result<std::string> read_string();
  Result<double> read_double();
  // `expected` names the type in messages: "u32".
  Result<uint64_t> read_unsigned(uint64_t max, std::string_view expected);
  Result<Value> read_value();

  // The callback reads exactly one value from this reader.
  Result<> read_array(const std::function<Result<>()>& read_element);
  // `on_key` runs right after a key is read, so that its faults carry the key's position.
  Result<> read_object(std::string_view expected,
                       const std::function<Result<>(const std::string& key)>& read_member,
                       const std::function<Result<>(const std::string& key)>& on_key = nullptr);

  bool at_array() { return scanner_.peek() == '['; }
  // Only white space may be left.
  Result<> finish();

  std::unexpected<Error> fault(std::string_view message) const { return scanner_.fault(message); }
  std::unexpected<Error> fault_ahead(std::string_view message) {
    return scanner_.fault_ahead(message);
  }

 private:
  struct Brackets;

  Result<Value> read_scalar(std::string_view expected);
  std::unexpected<Error> wrong_type(std::string_view expected);
  Result<> read_items(const Brackets& brackets, const std::function<Result<>()>& read_item);

  Scanner scanner_;
  size_t depth_ = 0;
};

// A whole text as one value. Of repeated keys the last holds.
Result<Value> parse(std::string_view text, Positions positions = Positions::Report);

// "invalid type: integer `1`, expected a boolean"
std::string invalid_type(const Value& found, std::string_view expected);

// The value as an integer from 0 to `max`, or the reader's message without a position.
Result<uint64_t> to_unsigned(const Value& found, uint64_t max, std::string_view expected);

}  // namespace ruze::json
