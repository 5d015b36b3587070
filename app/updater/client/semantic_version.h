// Version numbers and their order, by Semantic Versioning 2.0: "1.4.0", "2.0.0-rc.1+build7". Any
// thread.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ruze-base/result.h"

namespace ruze::app::updater {

class SemanticVersion {
 public:
  static Result<SemanticVersion> parse(std::string_view text);

  const std::string& text() const { return text_; }

  // What follows a "+" plays no part.
  std::weak_ordering operator<=>(const SemanticVersion& other) const;

 private:
  // Numbers come before words, which is also how a variant orders them.
  using Identifier = std::variant<uint64_t, std::string>;

  std::string text_;
  std::vector<uint64_t> numbers_;
  std::vector<Identifier> pre_release_;
};

}  // namespace ruze::app::updater
