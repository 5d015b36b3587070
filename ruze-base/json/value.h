// A parsed JSON value. Objects keep their members in byte order of the keys, and a number keeps its
// kind. This header only declares the type: include <nlohmann/json.hpp> where a value is opened.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace ruze::json {

using Value = nlohmann::json;

}  // namespace ruze::json
