// What the page is told about indexing: the reply of `status` and the payload of "index-status".
// Plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ruze-base/json/writer.h"
#include "ruze-content/index/indexer.h"
#include "ruze-core/index/volume.h"

namespace ruze::app {

enum class VolumeState { Scanning, Ready, Watching, Error, Paused };

struct VolumeStatus {
  std::string root;
  core::VolumeKind kind = core::VolumeKind::Walk;
  uint64_t entries = 0;
  VolumeState state = VolumeState::Scanning;
  double progress = 0;   // of the scan, from 0 to 1
  uint64_t scanned = 0;  // what the running scan has seen so far
  std::optional<std::string> error;
};

struct IndexStatus {
  bool elevated = false;
  std::vector<VolumeStatus> volumes;
  std::optional<content::ContentStatus> content;  // none while no content indexer runs
  uint64_t total_entries = 0;
  std::optional<std::string> hotkey_error;
};

void write_json(json::Writer& out, const VolumeStatus& volume);
void write_json(json::Writer& out, const IndexStatus& status);

}  // namespace ruze::app
