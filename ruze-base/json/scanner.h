// The tokens of JSON text (strings, numbers, literals) and the position of a fault, for `Reader`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ruze-base/json/value.h"
#include "ruze-base/result.h"

namespace ruze::json {

// Whether messages end with " at line L column C".
enum class Positions { Report, Omit };

class Scanner {
 public:
  Scanner(std::string_view text, Positions positions) : text_(text), positions_(positions) {}

  // Skips white space and gives the next byte without taking it.
  std::optional<char> peek();
  void advance() { ++at_; }

  // Reads a string, number, boolean or null.
  Result<Value> scalar();
  // Reads the string whose opening quote is next.
  Result<std::string> string();

  // A fault at the last byte taken, or at the next one.
  std::unexpected<Error> fault(std::string_view message) const;
  std::unexpected<Error> fault_ahead(std::string_view message);

 private:
  bool take_if(std::string_view any_of);
  Result<char> take_string_byte();
  Result<> escape(std::string& out);
  Result<char32_t> unicode_escape();
  Result<char32_t> hex_unit();
  Result<Value> literal(std::string_view word, Value value);
  Result<Value> number();
  Result<> digits();

  std::string_view text_;
  Positions positions_;
  size_t at_ = 0;
};

}  // namespace ruze::json
