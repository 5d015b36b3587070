// Where a feed's files come from: a web address or a folder. Any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ruze-base/result.h"

namespace ruze::app::updater {

struct Source {
  std::string location;
  std::chrono::milliseconds timeout;  // of each web request; a folder has none

  // The address or the path of one of the feed's files.
  std::string locate(std::string_view name) const;

  // All of that file, unless it has more than `max_size` bytes. `on_progress` hears how many bytes
  // are in.
  Result<std::string> fetch(std::string_view name, uint64_t max_size,
                            const std::function<void(uint64_t)>& on_progress = nullptr) const;
};

}  // namespace ruze::app::updater
