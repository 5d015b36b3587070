#include "app/settings/settings_json.h"

#include <nlohmann/json.hpp>
#include <set>

#include "ruze-base/json/reader.h"
#include "ruze-base/json/writer.h"

namespace ruze::app {
namespace {

// Each record's name in messages, and its members in the order in which they are written. Reading
// and writing both go by these tables.
template <class Record>
struct Schema;

template <>
struct Schema<ScopeGroup> {
  static constexpr std::string_view NAME = "struct ScopeGroup";
  static void each_member(auto& group, auto&& visit) {
    visit("name", group.name);
    visit("folders", group.folders);
  }
};

template <>
struct Schema<SmbShare> {
  static constexpr std::string_view NAME = "struct SmbShare";
  static void each_member(auto& share, auto&& visit) {
    visit("path", share.path);
    visit("enabled", share.enabled);
    visit("rescan_minutes", share.rescan_minutes);
    visit("content", share.content);
  }
};

template <>
struct Schema<ContentSettings> {
  static constexpr std::string_view NAME = "struct ContentSettings";
  static void each_member(auto& content, auto&& visit) {
    visit("enabled", content.enabled);
    visit("folders", content.folders);
    visit("extensions", content.extensions);
    visit("max_file_mb", content.max_file_mb);
  }
};

template <>
struct Schema<Settings> {
  static constexpr std::string_view NAME = "struct Settings";
  static void each_member(auto& settings, auto&& visit) {
    visit("drives", settings.drives);
    visit("exclude", settings.exclude);
    visit("show_hidden", settings.show_hidden);
    visit("scope_groups", settings.scope_groups);
    visit("smb", settings.smb);
    visit("content", settings.content);
    visit("hotkey", settings.hotkey);
    visit("theme", settings.theme);
    visit("columns", settings.columns);
    visit("history", settings.history);
    visit("minimize_to_tray", settings.minimize_to_tray);
    visit("auto_update", settings.auto_update);
  }
};

template <class T>
concept Record = requires { Schema<T>::NAME; };

enum class Source { File, Page };

class SettingsReader {
 public:
  SettingsReader(std::string_view text, Source source)
      : reader_(text, source == Source::File ? json::Positions::Report : json::Positions::Omit),
        source_(source) {}

  Result<Settings> read_all() {
    Settings settings;
    TRY(read_members(settings, settings.extra));
    TRY(reader_.finish());
    return settings;
  }

 private:
  template <class T, class Found>
  static Result<> store(T& out, Result<Found> found) {
    out = static_cast<T>(TRY(std::move(found)));
    return {};
  }

  Result<> read(bool& out) { return store(out, reader_.read_bool()); }
  Result<> read(double& out) { return store(out, reader_.read_double()); }
  Result<> read(uint32_t& out) { return store(out, reader_.read_unsigned(UINT32_MAX, "u32")); }
  Result<> read(uint64_t& out) { return store(out, reader_.read_unsigned(UINT64_MAX, "u64")); }
  Result<> read(std::string& out) { return store(out, reader_.read_string()); }

  template <class T>
  Result<> read(std::vector<T>& out) {
    out.clear();
    return reader_.read_array([&] { return read(out.emplace_back()); });
  }

  template <class T>
  Result<> read(std::map<std::string, T>& out) {
    out.clear();
    return reader_.read_object("a map", [&](const std::string& key) { return read(out[key]); });
  }

  // Only the top level keeps its unknown members.
  Result<> read(Record auto& out) {
    std::map<std::string, std::string> dropped;
    return reader_.at_array() ? read_by_position(out) : read_members(out, dropped);
  }

  template <Record T>
  static std::vector<std::string_view> member_names(const T& record) {
    std::vector<std::string_view> names;
    Schema<T>::each_member(record, [&](auto name, auto&) { names.emplace_back(name); });
    return names;
  }

  template <Record T>
  Result<> read_member(T& out, std::string_view key) {
    Result<> outcome;
    Schema<T>::each_member(out, [&](std::string_view name, auto& member) {
      if (name == key) outcome = read(member);
    });
    return outcome;
  }

  template <Record T>
  Result<> read_members(T& out, std::map<std::string, std::string>& unknown) {
    const std::vector<std::string_view> names = member_names(out);
    const auto is_known = [&](std::string_view key) { return std::ranges::count(names, key) > 0; };
    std::set<std::string> seen;
    const auto refuse_repeat = [&](const std::string& key) -> Result<> {
      if (!is_known(key) || seen.insert(key).second) return {};
      return reader_.fault(fmt::format("duplicate field `{}`", key));
    };
    const auto read_one = [&](const std::string& key) -> Result<> {
      if (is_known(key)) return read_member(out, key);
      unknown[key] = json::to_text(TRY(reader_.read_value()));
      return {};
    };
    return reader_.read_object(Schema<T>::NAME, read_one, refuse_repeat);
  }

  Result<> read_by_position(Record auto& out) {
    const std::vector<std::string_view> names = member_names(out);
    size_t length = 0;
    const auto read_one = [&]() -> Result<> {
      if (++length <= names.size()) return read_member(out, names[length - 1]);
      if (source_ == Source::File) return reader_.fault_ahead("trailing characters");
      TRY(reader_.read_value());  // the page is told the whole length
      return {};
    };
    TRY(reader_.read_array(read_one));
    if (length <= names.size()) return {};
    return fail("invalid length {}, expected fewer elements in array", length);
  }

  json::Reader reader_;
  Source source_;
};

}  // namespace

template <Record T>
static void write_json(json::Writer& writer, const T& record) {
  writer.begin_object();
  Schema<T>::each_member(record, [&](auto name, auto& member) { writer.member(name, member); });
  if constexpr (std::same_as<T, Settings>) {
    // Parsed again so that the value takes this writer's layout.
    for (const auto& [key, text] : record.extra) writer.member(key, json::parse(text));
  }
  writer.end_object();
}

std::string settings_to_json_text(const Settings& settings) {
  return json::to_text(settings, json::Layout::Indented);
}

Result<Settings> settings_from_json_text(std::string_view text) {
  return SettingsReader(text, Source::File).read_all();
}

std::string settings_to_json_value(const Settings& settings) { return json::to_text(settings); }

Result<Settings> settings_from_json_value(const json::Value& value) {
  return SettingsReader(json::to_text(value), Source::Page).read_all();
}

}  // namespace ruze::app
