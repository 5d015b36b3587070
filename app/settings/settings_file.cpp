#include "app/settings/settings_file.h"

#include "app/settings/settings_json.h"
#include "ruze-base/log.h"
#include "ruze-platform/file.h"
#include "ruze-platform/os_error.h"
#include "ruze-platform/path.h"

namespace ruze::app {
namespace {
constexpr log::Target LOG{"krv_duvoro::settings"};
}

SettingsFile::SettingsFile(std::string folder)
    : folder_(std::move(folder)), path_(platform::join_path(folder_, "settings.json")) {}

Settings SettingsFile::load() {
  Settings loaded = read_or_default();
  settings::normalize(loaded);
  return loaded;
}

Settings SettingsFile::read_or_default() {
  const Result<std::string> text = platform::read_file(path_);
  if (!text) {
    holds_unread_file_ = !platform::is_not_found(text.error());
    if (holds_unread_file_) LOG.error("cannot read {}: {}; using defaults", path_, text.error());
    return {};
  }
  Result<Settings> parsed = settings_from_json_text(*text);
  if (parsed) return std::move(*parsed);
  LOG.error("settings file {} is invalid ({}); using defaults", path_, parsed.error());
  holds_unread_file_ = !set_aside();
  return {};
}

Result<> SettingsFile::set_aside() {
  const Result<> moved = platform::rename(path_, path_ + ".bad");
  return moved || platform::is_not_found(moved.error()) ? Result<>() : moved;
}

Result<> SettingsFile::save(const Settings& settings) {
  TRY(platform::create_dirs(folder_));
  if (holds_unread_file_) TRY(set_aside());
  holds_unread_file_ = false;
  const std::string text = settings_to_json_text(settings);
  return platform::replace_file(path_, [&](platform::File& file) { return file.write_all(text); });
}

}  // namespace ruze::app
