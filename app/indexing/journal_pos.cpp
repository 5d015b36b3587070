#include "app/indexing/journal_pos.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "ruze-base/json/reader.h"
#include "ruze-base/json/writer.h"

namespace ruze::app {
namespace {

constexpr std::array<std::string_view, 2> MEMBERS = {"journal_id", "next_usn"};

// The values of `MEMBERS`, null where one is missing.
Result<std::array<json::Value, 2>> read_members(json::Reader& reader) {
  std::array<std::optional<json::Value>, 2> values;
  const auto read_into = [&](size_t member) -> Result<> {
    if (values[member]) return fail("a member is repeated");
    values[member] = TRY(reader.read_value());
    return {};
  };
  if (reader.at_array()) {
    TRY(reader.read_array([&] { return read_into(values[0] ? 1 : 0); }));
  } else {
    const auto read_member = [&](const std::string& key) -> Result<> {
      const size_t member = std::ranges::find(MEMBERS, key) - MEMBERS.begin();
      if (member < MEMBERS.size()) return read_into(member);
      TRY(reader.read_value());
      return {};
    };
    TRY(reader.read_object("a journal position", read_member));
  }
  TRY(reader.finish());
  return std::array{values[0].value_or(nullptr), values[1].value_or(nullptr)};
}

bool is_int64(const json::Value& value) {
  return value.is_number_unsigned() ? value.get<uint64_t>() <= INT64_MAX
                                    : value.is_number_integer();
}

}  // namespace

std::string journal_pos_to_json(const fs::JournalPos& position) {
  return json::Writer()
      .begin_object()
      .member(MEMBERS[0], position.journal_id)
      .member(MEMBERS[1], position.next_usn)
      .end_object()
      .take();
}

std::optional<fs::JournalPos> journal_pos_from_json(std::string_view text) {
  json::Reader reader(text);
  const auto members = read_members(reader);
  if (!members) return std::nullopt;
  const auto& [journal_id, next_usn] = *members;
  if (!journal_id.is_number_unsigned() || !is_int64(next_usn)) return std::nullopt;
  return fs::JournalPos{journal_id.get<uint64_t>(), next_usn.get<int64_t>()};
}

}  // namespace ruze::app
