// Following a download on a thread of its own, so that a slow listener never holds the transfer up.
#pragma once

#include <cstdint>
#include <functional>

#include "app/updater/client/client.h"

namespace ruze::app::updater {

// Hands on each value, clamped to 0..100, unless it repeats the one before. Returns when the
// channel has closed.
void for_each_percent(ProgressChannel& progress, const std::function<void(uint8_t)>& report);

// Downloads `release` while an unnamed thread runs `listen`, which has ended when this returns.
Result<> download_with_listener(const UpdateClient& client, const Release& release,
                                const std::function<void(ProgressChannel&)>& listen);

}  // namespace ruze::app::updater
