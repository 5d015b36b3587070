// Fills a builder by listing folders in parallel: the way to read every root that has no master
// file table within reach. Runs on the caller's thread, which alone touches the builder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ruze-base/result.h"
#include "ruze-base/stop_flag.h"
#include "ruze-core/index/volume_builder.h"
#include "ruze-platform/directory.h"

namespace ruze::fs::walk {

// Takes the number of entries found so far. Called from several threads at once, about every 10,000
// entries, and last of all with the total.
using Progress = std::function<void(uint64_t found)>;

// Takes each folder, the root included, just before it is listed: the moment from which a watch
// of it must report its changes. Called from several threads at once, each holding a use of the
// volume (`platform::VolumeUse`) until the listing has ended.
using BeforeListing = std::function<void(std::string_view path, const platform::Folder& folder)>;

// Leaves out the excluded folders and what cannot be listed, and does not go into links to folders.
// Fails when the root cannot be listed, when `stop` is set, and with `os_code::DeviceRemoved` when
// the volume is let go, as for its removal, under way; the builder is then of no use.
Result<> walk_volume(std::string_view root, core::VolumeBuilder& builder,
                     const std::vector<std::string>& exclusions, const StopFlag& stop,
                     const Progress& progress, const BeforeListing& before_listing = {});

// The form in which folders and exclusions are compared: lower case, with backslashes, and ending
// in one only when it is a drive root.
std::string normalize_path(std::string_view path);

}  // namespace ruze::fs::walk
