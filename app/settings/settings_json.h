// The settings as JSON: the text of settings.json, and the exchange with the page. A missing member
// takes its default; nothing is normalised here. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "app/settings/settings.h"
#include "ruze-base/json/value.h"
#include "ruze-base/result.h"

namespace ruze::app {

// The file: indented, and faults come with their line and column.
std::string settings_to_json_text(const Settings& settings);
Result<Settings> settings_from_json_text(std::string_view text);

// The page: compact, and faults come without a position.
std::string settings_to_json_value(const Settings& settings);
Result<Settings> settings_from_json_value(const json::Value& value);

}  // namespace ruze::app
