#include "app/commands/arguments.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "ruze-base/json/reader.h"

namespace ruze::app {
namespace {

template <class T>
Result<> read_if(bool fits, const json::Value& value, T& out, std::string_view expected) {
  if (!fits) return fail(Error(json::invalid_type(value, expected)));
  value.get_to(out);
  return {};
}

template <class T>
Result<> read_unsigned(const json::Value& value, T& out, std::string_view expected) {
  out = static_cast<T>(TRY(json::to_unsigned(value, std::numeric_limits<T>::max(), expected)));
  return {};
}

}  // namespace

Result<> read_json(const json::Value& value, bool& out) {
  return read_if(value.is_boolean(), value, out, "a boolean");
}

Result<> read_json(const json::Value& value, double& out) {
  return read_if(value.is_number(), value, out, "f64");
}

Result<> read_json(const json::Value& value, uint32_t& out) {
  return read_unsigned(value, out, "u32");
}

Result<> read_json(const json::Value& value, uint64_t& out) {
  return read_unsigned(value, out, "u64");
}

Result<> read_json(const json::Value& value, std::string& out) {
  return read_if(value.is_string(), value, out, "a string");
}

Result<> read_json(const json::Value& value, std::vector<uint32_t>& out) {
  if (!value.is_array()) return fail(Error(json::invalid_type(value, "a sequence")));
  out.reserve(value.size());
  for (const json::Value& element : value) TRY(read_json(element, out.emplace_back()));
  return {};
}

const json::Value* Arguments::find(std::string_view key) const {
  const auto found = members_.find(key);
  return found == members_.end() ? nullptr : &*found;
}

bool Arguments::is_absent(std::string_view key) const {
  const json::Value* value = find(key);
  return !value || value->is_null();
}

std::string Arguments::missing_key(std::string_view key) const {
  return fmt::format("command {} missing required key {}", command_, key);
}

std::unexpected<Error> Arguments::refuse(std::string_view key, const Error& reason) const {
  return fail(reason.context(fmt::format("invalid args `{}` for command `{}`", key, command_)));
}

}  // namespace ruze::app
