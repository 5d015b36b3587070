// What the page is told about a check: the reply of `check_update` and the payload of
// "update-available". A plain value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/updater/client/formats.h"
#include "app/version.h"
#include "ruze-base/json/writer.h"

namespace ruze::app::updater {

struct UpdateInfo {
  bool available = false;
  std::string current{app::version()};
  std::optional<std::string> version;
  std::optional<std::string> notes;
  std::optional<uint64_t> size_bytes;
  std::optional<std::string> error;

  static UpdateInfo offering(const Release& release);
};

// What is absent has no key.
void write_json(json::Writer& out, const UpdateInfo& info);

}  // namespace ruze::app::updater
