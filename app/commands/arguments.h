// Reads the named arguments of one call, and words what is wrong with them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-base/json/value.h"
#include "ruze-base/result.h"

namespace ruze::app {

// The kinds of argument. A command with a kind of its own adds an overload beside that type.
Result<> read_json(const json::Value& value, bool& out);
Result<> read_json(const json::Value& value, double& out);
Result<> read_json(const json::Value& value, uint32_t& out);
Result<> read_json(const json::Value& value, uint64_t& out);
Result<> read_json(const json::Value& value, std::string& out);
Result<> read_json(const json::Value& value, std::vector<uint32_t>& out);

// Refers to the call, so it must not outlive it.
class Arguments {
 public:
  Arguments(std::string_view command, const json::Value& members)
      : command_(command), members_(members) {}

  template <class T>
  Result<T> required(std::string_view key) const {
    const json::Value* value = find(key);
    if (!value) return refuse(key, Error(missing_key(key)));
    T out{};
    const Result<> read = read_json(*value, out);
    if (!read) return refuse(key, read.error());
    return out;
  }

  // Nothing when the key is missing or null.
  template <class T>
  Result<std::optional<T>> optional(std::string_view key) const {
    if (is_absent(key)) return std::nullopt;
    return TRY(required<T>(key));
  }

  template <class T>
  Result<T> or_default(std::string_view key, T fallback = {}) const {
    return is_absent(key) ? std::move(fallback) : required<T>(key);
  }

 private:
  const json::Value* find(std::string_view key) const;
  bool is_absent(std::string_view key) const;
  std::string missing_key(std::string_view key) const;
  std::unexpected<Error> refuse(std::string_view key, const Error& reason) const;

  std::string_view command_;
  const json::Value& members_;
};

}  // namespace ruze::app
